/*
 * Builds short interface sounds and a music loop by layering synthesised tones and noise into a
 * buffer seeded from the clip's name. Each recipe sizes the buffer, adds layers at fixed times,
 * and lets Finish scale the mix to a peak, so amplitudes within a recipe set balance rather than
 * loudness. Nothing here draws random values itself, so the seed affects just the noise layers.
 * Layers must fit the buffer's length, because whatever runs past the end is cut off.
 */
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

// Equal-tempered pitch of a MIDI note number (69 = A4 = 440 Hz).
float Note(int midi) { return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f); }

// The decay constant follows the note's length, so short and long notes fade in proportion: 0.14 s
// gives 0.084 s, 0.8 s gives 0.48 s. Pan has an effect only in a two-channel buffer.
void Chime(Buffer& b, float t, float duration, int midi, Source source, float amp, float pan = 0) {
  b.Add(Osc(source, t, duration, Note(midi), amp).Env(0.005f, duration * 0.6f, 0.03f).Pan(pan));
}

}  // namespace

AudioClipPtr ButtonClick(const std::string& name) {
  Buffer b(0.04f, 1, SeedFromName(name));
  // With a 5 ms decay the tone is down to about 1% after its 25 ms, so its end is inaudible.
  b.Add(Osc(Source::Sine, 0, 0.025f, 2000, 1.0f).Env(0.0005f, 0.005f));
  b.Add(Hiss(0, 0.006f, 0.4f).Env(0.0002f, 0.002f, 0.002f).Hp(5000));
  return b.Finish(name, 0.5f);
}

AudioClipPtr CountBeep(const std::string& name) {
  Buffer b(0.08f, 1, SeedFromName(name));
  // A decay of 0 holds the tone level between the short attack and the 20 ms release, making a
  // beep rather than a click.
  b.Add(Osc(Source::Sine, 0, 0.07f, 1320, 1.0f).Env(0.003f, 0, 0.02f));
  return b.Finish(name, 0.45f);
}

AudioClipPtr MineBeep(const std::string& name) {
  Buffer b(0.16f, 1, SeedFromName(name));
  b.Add(Osc(Source::Square, 0, 0.15f, 1800, 1.0f).Env(0.002f, 0, 0.03f).Lp(6000));
  return b.Finish(name, 0.5f);
}

AudioClipPtr HitMarker(const std::string& name) {
  Buffer b(0.06f, 1, SeedFromName(name));
  b.Add(Osc(Source::Triangle, 0, 0.05f, 2600, 1.0f).Env(0.0005f, 0.012f));
  // One octave above the triangle and decaying twice as fast, so it brightens just the onset.
  b.Add(Osc(Source::Sine, 0, 0.03f, 5200, 0.3f).Env(0.0005f, 0.006f));
  return b.Finish(name, 0.6f);
}

AudioClipPtr MissionStart(const std::string& name) {
  Buffer b(1.0f, 1, SeedFromName(name));
  const int rising[] = {72, 76, 79};  // C5 E5 G5
  // Notes start 0.12 s apart but last 0.14 s, so each overlaps the next by 20 ms and leaves no
  // gap.
  for (int i = 0; i < 3; ++i) Chime(b, 0.12f * float(i), 0.14f, rising[i], Source::Triangle, 0.7f);
  // The chord enters on the next 0.12 s step, 3 * 0.12 = 0.36, and ends at 0.98 s, just inside the
  // buffer.
  for (int midi : {84, 79, 76}) Chime(b, 0.36f, 0.62f, midi, Source::Triangle, 0.5f);
  b.Add(Hiss(0.36f, 0.3f, 0.4f).Env(0.002f, 0.08f).Lp(300));
  return b.Finish(name, 0.7f);
}

AudioClipPtr MissionSuccess(const std::string& name) {
  Buffer b(1.3f, 1, SeedFromName(name));
  const int fanfare[] = {67, 72, 76};  // G4 C5 E5, then the held chord
  for (int i = 0; i < 3; ++i) {
    // The square gives the brassy edge, softened by the low-pass; the triangle at the same pitch
    // and time fills in the body.
    b.Add(Osc(Source::Square, 0.15f * float(i), 0.15f, Note(fanfare[i]), 0.35f).Env(0.005f, 0, 0.03f).Lp(3000));
    Chime(b, 0.15f * float(i), 0.15f, fanfare[i], Source::Triangle, 0.5f);
  }
  // Starts when the third fanfare note ends, at 3 * 0.15 = 0.45 s, and stops at 1.25 s.
  for (int midi : {79, 76, 72}) {
    b.Add(Osc(Source::Square, 0.45f, 0.8f, Note(midi), 0.25f).Env(0.01f, 0.5f, 0.2f).Lp(3000));
    Chime(b, 0.45f, 0.8f, midi, Source::Triangle, 0.4f);
  }
  return b.Finish(name, 0.75f);
}

AudioClipPtr MissionFail(const std::string& name) {
  Buffer b(1.5f, 1, SeedFromName(name));
  const int falling[] = {67, 62, 58};  // G4 D4 Bb3
  for (int i = 0; i < 3; ++i)
    b.Add(Osc(Source::Saw, 0.3f * float(i), 0.3f, Note(falling[i]), 0.6f).Env(0.01f, 0, 0.05f).Lp(1500));
  // Picks up the last note's pitch as that note ends at 0.9 s, then sags a semitone, from about
  // 233 Hz to 220 Hz.
  b.Add(Osc(Source::Saw, 0.9f, 0.6f, Note(58), 0.6f).Glide(Note(57)).Env(0.01f, 0.4f, 0.2f).Lp(1200));
  return b.Finish(name, 0.7f);
}

AudioClipPtr BulletTime(const std::string& name, bool entering) {
  // One length serves both directions, so the shorter leaving sound ends with 0.25 s of silence.
  Buffer b(0.95f, 1, SeedFromName(name));
  float from = entering ? 900.0f : 110.0f, to = entering ? 110.0f : 900.0f;
  float length = entering ? 0.9f : 0.7f;
  // The glide is exponential, so halfway through the pitch is the geometric mean, about 315 Hz,
  // not 505 Hz.
  b.Add(Osc(Source::Sine, 0, length, from, 0.6f).Glide(to).Env(0.02f, 0, 0.2f));
  b.Add(Hiss(0, length, 0.4f).Env(length * 0.35f, 0, length * 0.4f).Lp(600));
  b.Add(Osc(Source::Sine, 0, length, 60, 0.3f).Env(0.05f, 0, 0.2f));
  return b.Finish(name, 0.7f);
}

// Four chords of A minor (Am F C G), two seconds each at 120 beats a minute:
// an eighth-note arpeggio over a bass and a soft pad, off-beat hats. Every
// note ends inside the loop, so the clip wraps without a click.
AudioClipPtr MusicLoop(const std::string& name) {
  constexpr float kEighth = 0.25f;
  constexpr float kChord = 2.0f;
  Buffer b(4 * kChord, 2, SeedFromName(name));
  const int roots[] = {57, 53, 60, 55};        // A3 F3 C4 G3
  const int thirds[] = {3, 4, 4, 4};           // minor, major, major, major
  const int pattern[] = {0, 1, 2, 3, 2, 1, 0, 1};  // root, third, fifth, octave...
  for (int c = 0; c < 4; ++c) {
    float at = kChord * float(c);
    // Offsets in semitones above the root; the fifth (7) and octave (12) are the same for major
    // and minor chords.
    int chord[] = {roots[c], roots[c] + thirds[c], roots[c] + 7, roots[c] + 12};
    for (int i = 0; i < 8; ++i) {
      float pan = (i % 2) ? 0.35f : -0.35f;
      // The arpeggio sits an octave above the chord: the first note is 57 + 12 = 69, or 440 Hz.
      // Lasting 0.24 s of a 0.25 s step, it ends before the next begins.
      b.Add(Osc(Source::Triangle, at + kEighth * float(i), 0.24f, Note(chord[pattern[i]] + 12), 0.5f)
                .Env(0.005f, 0.18f, 0.02f)
                .Pan(pan));
    }
    for (int half = 0; half < 2; ++half)
      b.Add(Osc(Source::Sine, at + float(half), 0.95f, Note(roots[c] - 12), 0.6f).Env(0.01f, 0.6f, 0.05f));
    // Stops at three notes to leave the octave out of the pad. The slow attack and release let one
    // chord swell in after another.
    for (int n = 0; n < 3; ++n)
      b.Add(Osc(Source::Saw, at, kChord, Note(chord[n]), 0.08f).Env(0.3f, 0, 0.4f).Lp(900));
    for (int beat = 0; beat < 4; ++beat)
      b.Add(Hiss(at + 0.5f * float(beat) + kEighth, 0.04f, 0.12f).Env(0.001f, 0.01f).Hp(7000));
  }
  return b.Finish(name, 0.55f);
}

}  // namespace engine::recipes
