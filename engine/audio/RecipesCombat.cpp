/*
 * Builds the clips for weapons, impacts, breakage and splashes out of layered noise bursts and
 * short tones. Each recipe creates a buffer seeded from the clip name, adds its layers at times
 * given in seconds from the start, and hands the buffer to Finish to get the clip. Small helpers
 * supply the shared pieces, such as ticks, clacks, slides, grains and rings, and some of them draw
 * from the buffer's generator. The order of calls is therefore part of the sound: adding, removing
 * or moving a draw changes the draws after it.
 */
#include "engine/audio/ClipRecipes.h"
#include "engine/audio/SynthKit.h"

namespace engine::recipes {

using synth::Buffer;
using synth::Hiss;
using synth::Osc;
using synth::SeedFromName;
using synth::Source;

namespace {

// A metallic tick: the hammer, a catch, a magazine latch.
void Tick(Buffer& b, float t, float hz, float amp) {
  // The 0.02 second tone gives the tick its pitch, and the 4 millisecond hiss below, at 30% of the
  // level, gives it a hard edge.
  b.Add(Osc(Source::Sine, t, 0.02f, hz, amp).Env(0.0003f, 0.003f));
  b.Add(Hiss(t, 0.004f, 0.3f * amp).Env(0.0002f, 0.001f, 0.001f).Hp(4000));
}

// Metal on metal: a bolt or pump slamming home.
void Clack(Buffer& b, float t, float amp) {
  b.Add(Hiss(t, 0.06f, amp).Env(0.0005f, 0.012f).Lp(2500));
  // The pitch is drawn between 630 and 770, so the two clacks in MagazineReload need not sound
  // alike.
  b.Add(Osc(Source::Sine, t, 0.04f, 700 * b.Random(0.9f, 1.1f), 0.5f * amp).Env(0.0005f, 0.01f));
}

void Slide(Buffer& b, float t, float duration, float centreHz, float amp) {
  b.Add(Hiss(t, duration, amp).Env(duration * 0.3f, 0, duration * 0.4f).Bp(centreHz, 1.2f));
}

// Draws from the buffer's generator are kept one per statement: the order
// of evaluation of function arguments is unspecified, and the sound must not
// depend on the compiler.

// Little bright bursts scattered over a span: gravel, debris, splinters.
void Grains(Buffer& b, float from, float to, int count, float loHz, float hiHz, float amp) {
  // Each grain takes three draws, in the order time, level, pitch. The range limits where a grain
  // starts, so the last one may run 0.015 seconds past the end.
  for (int i = 0; i < count; ++i) {
    float t = b.Random(from, to);
    float level = amp * b.Random(0.5f, 1.0f);
    float hz = b.Random(loHz, hiHz);
    b.Add(Hiss(t, 0.015f, level).Env(0.0005f, 0.004f).Bp(hz, 2));
  }
}

void Tinkles(Buffer& b, float from, float to, int count, float amp) {
  for (int i = 0; i < count; ++i) {
    float t = b.Random(from, to);
    float hz = b.Random(3000, 7000);
    float level = amp * b.Random(0.4f, 1.0f);
    // Lasts 0.08 seconds from a start as late as the end of the range, so the buffer needs that
    // much room after it. Shatter ends at most at 0.98 of its 1.0 seconds.
    b.Add(Osc(Source::Sine, t, 0.08f, hz, level).Env(0.0005f, 0.02f));
  }
}

void Bubbles(Buffer& b, float from, float to, int count, float amp) {
  for (int i = 0; i < count; ++i) {
    float t = b.Random(from, to);
    float hz = b.Random(300, 600);
    // The pitch glides up to 2.5 times its start, for example from 300 to 750.
    b.Add(Osc(Source::Sine, t, 0.04f, hz, amp).Glide(hz * 2.5f).Env(0.002f, 0.015f));
  }
}

void Ring(Buffer& b, float t, float duration, const float (&partials)[3], float amp) {
  // One draw for all three partials, which keeps their ratios and so the character of the metal. A
  // draw for each would change the chord from clip to clip.
  float detune = b.Random(0.95f, 1.05f);
  for (int i = 0; i < 3; ++i)
    b.Add(Osc(Source::Sine, t, duration, partials[i] * detune, amp / float(i + 1)).Env(0.001f, duration * 0.2f / float(i + 1)));
}

// The supersonic snap every bullet hit starts with.
void Crack(Buffer& b, float highpassHz, float amp) {
  // Has no time parameter because it belongs at the very start of the clip.
  b.Add(Hiss(0, 0.03f, amp).Env(0.0003f, 0.006f).Hp(highpassHz));
}

}  // namespace

// Layers a sharp snap, a noise body, a falling thump and an echo. Only the snap is the same for
// every gun; the others take their values from the tone.
AudioClipPtr Gunshot(const std::string& name, const GunTone& g) {
  Buffer b(g.length + g.tail, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.035f, 1.0f).Env(0.0005f, 0.008f).Hp(1800));
  b.Add(Hiss(0, g.length, 0.9f).Env(0.001f, g.bodyDecay, 0.02f).Lp(g.bodyLowpass * b.Random(0.95f, 1.05f)));
  // The thump falls to 40% of its pitch, for example from 120 to 48. Its 0.2 seconds are fixed, so
  // length plus tail should not be less.
  b.Add(Osc(Source::Sine, 0, 0.2f, g.boomHz, 0.8f).Glide(g.boomHz * 0.4f).Env(0.001f, 0.05f));
  // The echo starts 0.02 seconds in and stops exactly at the end of the buffer: a length and tail
  // of 0.25 each give 0.48 seconds. A tone without a tail skips it.
  if (g.tail > 0)
    b.Add(Hiss(0.02f, g.length + g.tail - 0.02f, 0.15f).Env(0.02f, g.tail * 0.35f, 0.05f).Lp(900));
  return b.Finish(name, 0.95f);
}

// Picks the layers by surface. Numbered variants run the same case and get their differences from
// the seed.
AudioClipPtr BulletImpact(const std::string& name, Surface surface) {
  Buffer b(0.6f, 1, SeedFromName(name));
  switch (surface) {
    case Surface::Metal:
      Crack(b, 2500, 0.8f);
      Ring(b, 0, 0.5f, {1800, 2900, 4300}, 0.5f);
      b.Add(Hiss(0, 0.1f, 0.3f).Env(0.001f, 0.02f).Bp(3000, 1));
      break;
    case Surface::Wood:
      Crack(b, 1500, 0.7f);
      b.Add(Hiss(0, 0.15f, 0.9f).Env(0.001f, 0.04f).Bp(600 * b.Random(0.9f, 1.1f), 3));
      b.Add(Osc(Source::Sine, 0, 0.1f, 240, 0.5f).Env(0.001f, 0.03f));
      break;
    case Surface::Stone:
      Crack(b, 3000, 0.9f);
      b.Add(Hiss(0, 0.15f, 0.8f).Env(0.001f, 0.03f).Bp(2500, 1));
      Grains(b, 0.02f, 0.25f, 6, 2500, 5000, 0.3f);
      break;
    case Surface::Glass:
      b.Add(Hiss(0, 0.25f, 0.8f).Env(0.0005f, 0.06f).Hp(4000));
      Tinkles(b, 0.01f, 0.35f, 10, 0.4f);
      break;
    case Surface::Flesh:
      b.Add(Hiss(0, 0.15f, 1.0f).Env(0.001f, 0.04f).Lp(400));
      b.Add(Hiss(0.01f, 0.12f, 0.6f).Env(0.005f, 0.04f).Bp(700, 2));
      b.Add(Osc(Source::Sine, 0, 0.12f, 120, 0.6f).Glide(60).Env(0.001f, 0.04f));
      break;
    case Surface::Water:
      b.Add(Hiss(0, 0.35f, 1.0f).Env(0.005f, 0.09f).Bp(1500, 1));
      Bubbles(b, 0.05f, 0.4f, 5, 0.35f);
      break;
    // Also serves surfaces without a case of their own, such as Sand or Gravel.
    default:
      Crack(b, 2500, 0.8f);
      b.Add(Hiss(0, 0.2f, 0.8f).Env(0.001f, 0.04f).Lp(1500));
      Grains(b, 0.02f, 0.3f, 5, 1500, 4000, 0.25f);
      break;
  }
  return b.Finish(name, 0.9f);
}

AudioClipPtr MeleeImpact(const std::string& name, Surface surface) {
  Buffer b(0.7f, 1, SeedFromName(name));
  switch (surface) {
    case Surface::Metal:
      b.Add(Hiss(0, 0.05f, 0.8f).Env(0.0005f, 0.01f).Hp(1500));
      // Lower and longer than the ring of a bullet on metal, which starts at 1800 rather than 400.
      Ring(b, 0, 0.6f, {400, 1060, 1710}, 0.8f);
      break;
    case Surface::Wood:
      b.Add(Osc(Source::Sine, 0, 0.15f, 200, 0.9f).Env(0.001f, 0.04f));
      b.Add(Hiss(0, 0.15f, 0.7f).Env(0.001f, 0.04f).Bp(500, 3));
      break;
    case Surface::Flesh:
      b.Add(Hiss(0, 0.2f, 1.0f).Env(0.002f, 0.05f).Lp(300));
      b.Add(Osc(Source::Sine, 0, 0.2f, 80, 0.8f).Glide(50).Env(0.002f, 0.06f));
      break;
    // Stone, Glass and Water also end up here; the recipe table asks only for Default, Metal, Wood
    // and Flesh.
    default:
      b.Add(Hiss(0, 0.2f, 1.0f).Env(0.001f, 0.05f).Lp(800));
      b.Add(Osc(Source::Sine, 0, 0.15f, 90, 0.7f).Env(0.001f, 0.04f));
      break;
  }
  return b.Finish(name, 0.9f);
}

AudioClipPtr MeleeSwing(const std::string& name) {
  Buffer b(0.35f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.3f, 1.0f).Env(0.12f, 0, 0.15f).Bp(900, 1.5f));
  b.Add(Hiss(0.05f, 0.25f, 0.4f).Env(0.08f, 0, 0.12f).Bp(1800, 1.5f));
  return b.Finish(name, 0.7f);
}

// The times are fixed positions in a 1.35 second clip. The last clack starts at 1.15 and lasts
// 0.06 seconds, so it ends before the buffer does.
AudioClipPtr MagazineReload(const std::string& name) {
  Buffer b(1.35f, 1, SeedFromName(name));
  Tick(b, 0.0f, 2500, 0.7f);  // release catch
  Slide(b, 0.08f, 0.15f, 1800, 0.5f);
  Clack(b, 0.7f, 1.0f);  // magazine seated
  Tick(b, 0.75f, 3000, 0.5f);
  Slide(b, 1.02f, 0.1f, 2500, 0.6f);  // bolt back...
  Clack(b, 1.15f, 0.9f);              // ...and home
  return b.Finish(name, 0.8f);
}

AudioClipPtr ShellReload(const std::string& name) {
  Buffer b(0.3f, 1, SeedFromName(name));
  Slide(b, 0.0f, 0.12f, 2200, 0.6f);
  Tick(b, 0.12f, 2600, 0.8f);
  Tick(b, 0.13f, 1400, 0.5f);
  return b.Finish(name, 0.75f);
}

AudioClipPtr ReloadClose(const std::string& name) {
  Buffer b(0.45f, 1, SeedFromName(name));
  Clack(b, 0.0f, 0.8f);
  Slide(b, 0.05f, 0.12f, 1500, 0.5f);
  Clack(b, 0.22f, 1.0f);
  return b.Finish(name, 0.85f);
}

AudioClipPtr DryFire(const std::string& name) {
  Buffer b(0.1f, 1, SeedFromName(name));
  Tick(b, 0.0f, 3500, 1.0f);
  Tick(b, 0.04f, 1800, 0.6f);
  return b.Finish(name, 0.6f);
}

AudioClipPtr Sights(const std::string& name, bool up) {
  Buffer b(0.22f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.18f, 0.6f).Env(0.06f, 0, 0.08f).Bp(up ? 1200.0f : 900.0f, 1));
  // The tick closes the movement when the sights go up and opens it when they go down, so the two
  // clips are not just the same sound at another pitch.
  Tick(b, up ? 0.15f : 0.01f, 3000, 0.3f);
  return b.Finish(name, 0.5f);
}

AudioClipPtr WeaponSwitch(const std::string& name) {
  Buffer b(0.35f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.3f, 0.6f).Env(0.1f, 0, 0.12f).Bp(1000, 1));
  for (int i = 0; i < 3; ++i) {
    // Drawn in its own statement so that it surely comes before the pitch draw inside the Tick
    // call.
    float t = b.Random(0.1f, 0.3f);
    Tick(b, t, b.Random(1800, 3000), 0.4f);
  }
  return b.Finish(name, 0.6f);
}

AudioClipPtr WeaponReady(const std::string& name) {
  Buffer b(0.3f, 1, SeedFromName(name));
  Slide(b, 0.0f, 0.12f, 2400, 0.6f);
  Clack(b, 0.15f, 0.9f);
  return b.Finish(name, 0.75f);
}

AudioClipPtr BowPull(const std::string& name) {
  Buffer b(0.65f, 1, SeedFromName(name));
  b.Add(Osc(Source::Saw, 0, 0.6f, 150, 0.6f).Glide(190).Vib(7, 0.03f).Env(0.1f, 0, 0.1f).Bp(900, 4));
  b.Add(Hiss(0, 0.6f, 0.1f).Env(0.1f, 0, 0.1f).Bp(2000, 1));
  return b.Finish(name, 0.6f);
}

AudioClipPtr BlockClang(const std::string& name) {
  Buffer b(0.6f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.03f, 0.8f).Env(0.0005f, 0.008f).Hp(2000));
  Ring(b, 0, 0.5f, {640, 1490, 2300}, 0.9f);
  // A second, quieter ring with other partials. It makes its own detune draw, so the two rings
  // shift against each other from one name to another.
  Ring(b, 0, 0.4f, {1010, 1900, 3100}, 0.4f);
  return b.Finish(name, 0.85f);
}

AudioClipPtr Explosion(const std::string& name) {
  Buffer b(2.5f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.05f, 1.0f).Env(0.0005f, 0.012f).Hp(1500));
  b.Add(Hiss(0, 2.5f, 1.0f).Env(0.005f, 0.5f, 0.3f).Lp(700));
  // The deep layer falls from 70 to 28 under two noise layers that last the whole 2.5 seconds.
  b.Add(Osc(Source::Sine, 0, 1.2f, 70, 1.0f).Glide(28).Env(0.002f, 0.35f, 0.2f));
  b.Add(Hiss(0, 2.5f, 0.8f).Env(0.01f, 0.8f, 0.4f).Lp(150));
  Grains(b, 0.1f, 1.5f, 12, 2000, 4000, 0.15f);
  return b.Finish(name, 0.98f);
}

AudioClipPtr Shatter(const std::string& name) {
  Buffer b(1.0f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.05f, 1.0f).Env(0.0005f, 0.01f).Hp(3000));
  b.Add(Hiss(0, 0.8f, 0.5f).Env(0.001f, 0.1f, 0.1f).Hp(5000));
  // Twenty chimes over almost the full second, twice as many as a bullet on glass makes.
  Tinkles(b, 0.02f, 0.9f, 20, 0.5f);
  return b.Finish(name, 0.85f);
}

AudioClipPtr Splinter(const std::string& name) {
  Buffer b(0.6f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.05f, 1.0f).Env(0.0005f, 0.015f).Bp(1200, 1));
  Grains(b, 0.02f, 0.4f, 6, 800, 2000, 0.6f);
  b.Add(Osc(Source::Sine, 0, 0.2f, 120, 0.6f).Env(0.001f, 0.05f));
  return b.Finish(name, 0.85f);
}

AudioClipPtr Splash(const std::string& name) {
  Buffer b(0.9f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.8f, 1.0f).Env(0.01f, 0.2f, 0.1f).Bp(1000, 0.8f));
  b.Add(Hiss(0, 0.5f, 0.4f).Env(0.005f, 0.12f, 0.05f).Hp(3000));
  // Starts at 0.1 seconds, after the first burst. The last bubble ends by 0.84, inside the 0.9
  // second buffer.
  Bubbles(b, 0.1f, 0.8f, 8, 0.3f);
  return b.Finish(name, 0.85f);
}

}  // namespace engine::recipes
