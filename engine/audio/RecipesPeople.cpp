/*
 * Builds the sounds people make: footsteps, cries, breaths and wordless speech. The helpers at the
 * top add groups of layers to a caller's buffer, and the public recipes choose their pitches,
 * timings and filters. Variation comes from the buffer's generator, seeded by the clip name, so
 * one name gives one sound while sibling names differ. The order of random draws is therefore part
 * of each sound: adding or moving a draw changes the values of those after it.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/ClipRecipes.h"
#include "engine/audio/SynthKit.h"

namespace engine::recipes {

using synth::Buffer;
using synth::Hiss;
using synth::Osc;
using synth::SeedFromName;
using synth::Source;

namespace {

// The heel-and-toe thump under every step; `weight` > 1 for landings.
void Thump(Buffer& b, float lowpassHz, float weight) {
  // Drawn once and shared by heel and toe, so both strike the same ground; the toe is just 1.2
  // times brighter.
  float lp = lowpassHz * b.Random(0.85f, 1.15f);
  b.Add(Hiss(0, 0.12f * weight, 1.0f).Env(0.003f, 0.03f * weight).Lp(lp));
  b.Add(Osc(Source::Sine, 0, 0.08f * weight, 80, 0.5f * weight).Glide(55).Env(0.002f, 0.02f * weight));
  // The toe lands 30 to 50 ms after the heel, which makes one step sound like a roll of the foot.
  float toe = b.Random(0.03f, 0.05f);
  b.Add(Hiss(toe, 0.08f, 0.5f).Env(0.002f, 0.02f).Lp(lp * 1.2f));
}

// A voice is imitated by one buzzing pitch heard through two resonances, at the vowel frequency
// and 2.4 times above it, plus a little breath noise. A vowel of 800 Hz puts the second at 1920
// Hz. Both saws need identical pitch, glide and vibrato settings so that they stay in step and
// fuse into one voice.
void Voiced(Buffer& b, float t, float duration, float fromHz, float toHz, float vowelHz, float amp) {
  b.Add(Osc(Source::Saw, t, duration, fromHz, amp).Glide(toHz).Vib(5, 0.02f).Env(0.02f, 0, duration * 0.3f).Bp(vowelHz, 3));
  b.Add(Osc(Source::Saw, t, duration, fromHz, amp * 0.5f).Glide(toHz).Vib(5, 0.02f).Env(0.02f, 0, duration * 0.3f).Bp(vowelHz * 2.4f, 4));
  b.Add(Hiss(t, duration, amp * 0.15f).Env(0.01f, 0, duration * 0.3f).Bp(1500, 1));
}

void Gurgle(Buffer& b, float duration, float fromHz, float toHz) {
  // A fast, deep vibrato, 14 Hz by 8%, makes the voice bubble where Voiced uses a gentle 5 Hz by
  // 2%.
  b.Add(Osc(Source::Saw, 0, duration, fromHz, 0.8f).Glide(toHz).Vib(14, 0.08f).Env(0.02f, 0, duration * 0.3f).Bp(650, 3));
  for (int i = 0; i < 8; ++i) {
    float t = b.Random(0, duration);
    float hz = b.Random(300, 600);
    // Each bubble chirps upward by a fixed ratio, for example from 400 to 1000 Hz in 40 ms.
    b.Add(Osc(Source::Sine, t, 0.04f, hz, 0.35f).Glide(hz * 2.5f).Env(0.002f, 0.015f));
  }
}

// Direction is told by the envelope: an inhale swells for 60% of its length, an exhale peaks after
// 15%. Both fade over the last 35%, so the attack share must stay below 65% to avoid overlapping
// the fade.
void Breath(Buffer& b, float t, float duration, float centreHz, bool inhale, float amp) {
  float attack = inhale ? duration * 0.6f : duration * 0.15f;
  b.Add(Hiss(t, duration, amp).Env(attack, 0, duration * 0.35f).Bp(centreHz, 2));
}

// Centre frequencies in Hz for Voiced. Babble picks by index 0 to 4, so its range must change
// along with the number of entries.
constexpr float kVowels[] = {700, 500, 300, 450, 350};

}  // namespace

AudioClipPtr Footstep(const std::string& name, Surface surface, bool landing) {
  Buffer b(landing ? 0.6f : 0.45f, 1, SeedFromName(name));
  // Every clip of a set is a different foot: a brighter or duller sole and
  // a firmer or lighter tread, so a run of steps never sounds like one
  // sample repeated.
  const float tone = b.Random(0.78f, 1.28f);
  // An ordinary step gets 0.8 to 1.15 and a landing 1.28 to 1.84. Finish fixes the final peak, so
  // weight is heard as longer, deeper layers and a different balance, not as plain volume.
  float weight = (landing ? 1.6f : 1.0f) * b.Random(0.8f, 1.15f);
  if (landing) b.Add(Osc(Source::Sine, 0, 0.2f, 70, 1.0f).Glide(40).Env(0.002f, 0.06f));
  switch (surface) {
    case Surface::Dirt:
      Thump(b, 700 * tone, weight);
      b.Add(Hiss(0, 0.1f, 0.15f).Env(0.002f, 0.03f).Bp(2000 * tone, 1));
      break;
    case Surface::Stone:
      Thump(b, 1800 * tone, weight);
      b.Add(Hiss(0, 0.03f, 0.4f).Env(0.0005f, 0.01f).Hp(3000 * tone));
      break;
    case Surface::Grass:
      Thump(b, 500 * tone, weight * 0.8f);
      b.Add(Hiss(0, 0.2f, 0.4f).Env(0.02f, 0.06f).Hp(2500 * tone));
      break;
    case Surface::Gravel:
      Thump(b, 900 * tone, weight);
      // Eight separate 15 ms grains scattered over the first 120 ms give the crunch, each with its
      // own band.
      for (int i = 0; i < 8; ++i) {
        float t = b.Random(0, 0.12f);
        float hz = b.Random(2500, 4000);
        b.Add(Hiss(t, 0.015f, 0.35f).Env(0.0005f, 0.004f).Bp(hz, 2));
      }
      break;
    case Surface::Sand:
      Thump(b, 600 * tone, weight);
      b.Add(Hiss(0, 0.18f, 0.35f).Env(0.02f, 0.05f).Bp(1500 * tone, 1));
      break;
    case Surface::Wood:
      Thump(b, 900 * tone, weight);
      b.Add(Osc(Source::Sine, 0, 0.1f * weight, 160, 0.8f).Glide(120).Env(0.001f, 0.03f));
      b.Add(Hiss(0, 0.1f, 0.5f).Env(0.001f, 0.03f).Bp(700 * tone, 4));
      break;
    case Surface::Metal:
    case Surface::Climb: {
      Thump(b, 1500 * tone, weight);
      // The square root narrows the tone's spread for pitch: 0.78 to 1.28 becomes about 0.88 to
      // 1.13, so the ring varies less than the filters do.
      float base = (surface == Surface::Metal ? 520.0f : 380.0f) * std::sqrt(tone);
      float detune = b.Random(0.95f, 1.05f);
      // Ratios that are not whole numbers make the partials clash like struck metal; higher ones
      // are quieter, 0.2 / 2.63 being about 0.08.
      for (float ratio : {1.0f, 2.63f, 4.29f})
        b.Add(Osc(Source::Sine, 0, 0.4f, base * ratio * detune, 0.2f / ratio).Env(0.001f, 0.08f));
      break;
    }
    case Surface::Water:
      // Water has no Thump; a band of noise makes the splash and three rising chirps the drops.
      b.Add(Hiss(0, 0.25f * weight, 1.0f).Env(0.01f, 0.07f * weight).Bp(1200 * tone, 1.5f));
      for (int i = 0; i < 3; ++i) {
        float t = b.Random(0.02f, 0.2f);
        b.Add(Osc(Source::Sine, t, 0.04f, 300, 0.3f).Glide(900).Env(0.002f, 0.015f));
      }
      break;
    case Surface::Prone:
      b.Add(Hiss(0, 0.35f, 0.6f).Env(0.1f, 0.12f, 0.1f).Bp(1500 * tone, 1));
      // The weight is fixed at 0.6 here, so the drag of noise stays in front of a light thump.
      Thump(b, 400 * tone, 0.6f);
      break;
    default:
      Thump(b, 1200 * tone, weight);
      break;
  }
  return b.Finish(name, landing ? 0.85f : 0.7f);
}

// A seamless loop of footfalls for the older controller's one looping
// voice: two steps a loop (left, right), each a little different.
AudioClipPtr StepLoop(const std::string& name, Surface surface, float stepsPerSecond, float softness) {
  // The rate must be above zero. Two steps a second give a 0.5 s period and a 1 s loop.
  const float period = 1.0f / stepsPerSecond;
  Buffer b(2 * period, 1, SeedFromName(name));
  const bool rungs = surface == Surface::Climb;
  for (int foot = 0; foot < 2; ++foot) {
    // Up to 10 ms of delay keeps the gait from sounding mechanical. Tails do not wrap round: a
    // layer that reaches the loop's end is shortened and faded there.
    const float t = foot * period + b.Random(0, 0.01f);
    // Off the rungs softness scales every level alike and Finish cancels that, so it is the lower
    // cut-off that makes a step sound softer.
    const float lp = (rungs ? 1500.0f : 800.0f) * b.Random(0.85f, 1.15f) * softness;
    b.Add(Hiss(t, 0.12f, 0.9f * softness).Env(0.003f, 0.03f).Lp(lp));
    b.Add(Osc(Source::Sine, t, 0.08f, 80, 0.5f * softness).Glide(55).Env(0.002f, 0.02f));
    if (rungs) {
      const float ring = 380 * b.Random(0.95f, 1.05f);
      for (float ratio : {1.0f, 2.63f}) b.Add(Osc(Source::Sine, t, 0.3f, ring * ratio, 0.2f / ratio).Env(0.001f, 0.07f));
    }
  }
  return b.Finish(name, 0.6f);
}

AudioClipPtr FoliageRustle(const std::string& name) {
  Buffer b(0.55f, 1, SeedFromName(name));
  for (int i = 0; i < 4; ++i) {
    float t = b.Random(0, 0.3f);
    // The latest start, 0.3 s, plus 0.2 s still ends inside the 0.55 s buffer.
    b.Add(Hiss(t, 0.2f, 0.7f).Env(0.04f, 0.06f, 0.08f).Hp(2500));
  }
  return b.Finish(name, 0.5f);
}

AudioClipPtr Voice(const std::string& name, Cry cry) {
  Buffer b(1.3f, 1, SeedFromName(name));
  // Scales the start and end pitch together, so a cry keeps its fall while the speaker's voice
  // varies by 8% either way.
  float pitch = b.Random(0.92f, 1.08f);
  switch (cry) {
    // When a cry is a single Voiced call its amp cancels out in Finish; levels matter where layers
    // are mixed, as in Jump and HeadShot.
    case Cry::PainLittle: Voiced(b, 0, 0.28f, 230 * pitch, 180 * pitch, 800, 0.8f); break;
    case Cry::PainBig: Voiced(b, 0, 0.6f, 280 * pitch, 150 * pitch, 750, 1.0f); break;
    case Cry::PainDrown: Gurgle(b, 0.5f, 200 * pitch, 150 * pitch); break;
    case Cry::Die: Voiced(b, 0, 1.1f, 250 * pitch, 90 * pitch, 700, 1.0f); break;
    case Cry::DieDrown: Gurgle(b, 1.2f, 180 * pitch, 80 * pitch); break;
    case Cry::NpcDie: Voiced(b, 0, 0.9f, 170 * pitch, 60 * pitch, 600, 1.0f); break;
    case Cry::Jump:
      Voiced(b, 0, 0.15f, 200 * pitch, 170 * pitch, 600, 0.6f);
      b.Add(Hiss(0, 0.2f, 0.4f).Env(0.03f, 0, 0.1f).Bp(1000, 1));
      break;
    case Cry::HeadShot:
      b.Add(Hiss(0, 0.03f, 0.9f).Env(0.0003f, 0.006f).Hp(2000));
      b.Add(Hiss(0, 0.15f, 1.0f).Env(0.001f, 0.04f).Lp(500));
      b.Add(Osc(Source::Sine, 0, 0.15f, 150, 0.6f).Glide(60).Env(0.001f, 0.04f));
      break;
  }
  return b.Finish(name, 0.85f);
}

AudioClipPtr Gasp(const std::string& name) {
  Buffer b(0.5f, 1, SeedFromName(name));
  Breath(b, 0, 0.45f, 1700, true, 1.0f);
  // A faint voiced tone under the noise, entering 0.1 s into the inhale.
  b.Add(Osc(Source::Saw, 0.1f, 0.3f, 300, 0.15f).Env(0.1f, 0, 0.1f).Bp(1000, 3));
  return b.Finish(name, 0.7f);
}

AudioClipPtr CatchBreath(const std::string& name) {
  Buffer b(2.1f, 1, SeedFromName(name));
  for (int i = 0; i < 3; ++i) {
    // One cycle is 0.7 s: out until 0.35, in from 0.37 to 0.67. The third ends at 2.07 s, inside
    // the buffer.
    float t = float(i) * 0.7f;
    Breath(b, t, 0.35f, 1200, false, 1.0f);
    Breath(b, t + 0.37f, 0.3f, 1800, true, 0.7f);
  }
  return b.Finish(name, 0.6f);
}

AudioClipPtr Babble(const std::string& name, Speech speech) {
  struct Shape {
    float seconds;
    int syllables;
    float baseHz;
    float amp;
  };
  Shape s = speech == Speech::Taunt   ? Shape{1.1f, 9, 140, 1.0f}
            : speech == Speech::Alert ? Shape{0.7f, 5, 190, 1.0f}
            : speech == Speech::Joke  ? Shape{1.6f, 6, 150, 0.8f}
                                      : Shape{0.7f, 4, 150, 0.8f};
  Buffer b(s.seconds, 1, SeedFromName(name));
  float t = 0.02f;
  // The syllable count is an upper limit, since time may run out first. At the mean step of 0.15
  // s, Taunt starts seven of its nine before t passes 1.0.
  for (int i = 0; i < s.syllables && t < s.seconds - 0.1f; ++i) {
    float length = b.Random(0.07f, 0.15f);
    float from = s.baseHz * b.Random(0.9f, 1.2f);
    // An alert rises in pitch or holds level, while other speech mostly falls. Either branch takes
    // one draw, keeping the sequence in step.
    float to = from * (speech == Speech::Alert ? b.Random(1.0f, 1.15f) : b.Random(0.85f, 1.05f));
    float vowel = kVowels[b.RandomInt(0, 4)];
    // About four syllables in ten open with a consonant-like tick, 15 ms ahead of the voice.
    if (b.Random(0, 1) < 0.4f) b.Add(Hiss(t, 0.02f, 0.3f * s.amp).Env(0.002f, 0.006f).Hp(3000));
    Voiced(b, t + 0.015f, length, from, to, vowel, s.amp);
    t += length + b.Random(0.02f, 0.06f);
  }
  if (speech == Speech::Joke) {
    // The laugh follows wherever the syllables ended. They finish by 1.28 s at the latest, so at
    // least one of the four bursts fits before 1.45 s.
    for (int i = 0; i < 4 && t < s.seconds - 0.15f; ++i, t += 0.18f) Voiced(b, t, 0.12f, 220, 200, 700, 0.7f);
  }
  return b.Finish(name, 0.8f);
}

}  // namespace engine::recipes
