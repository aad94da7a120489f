#include "engine/audio/ClipRecipes.h"
#include "engine/audio/SynthKit.h"

namespace engine::recipes {

using synth::Buffer;
using synth::Hiss;
using synth::Osc;
using synth::SeedFromName;
using synth::Source;

// The confirmation of a kill: the hit click, then a low double knock.
AudioClipPtr KillMarker(const std::string& name) {
  Buffer b(0.22f, 1, SeedFromName(name));
  b.Add(Osc(Source::Triangle, 0, 0.05f, 2600, 0.8f).Env(0.0005f, 0.012f));
  b.Add(Osc(Source::Sine, 0.05f, 0.08f, 420, 1.0f).Glide(300).Env(0.001f, 0.04f));
  b.Add(Osc(Source::Sine, 0.12f, 0.08f, 420, 0.8f).Glide(300).Env(0.001f, 0.04f));
  return b.Finish(name, 0.7f);
}

// A headshot rings: a bright metallic ping over the kill knock.
AudioClipPtr HeadshotMarker(const std::string& name) {
  Buffer b(0.45f, 1, SeedFromName(name));
  b.Add(Osc(Source::Sine, 0, 0.4f, 1760, 0.7f).Env(0.0005f, 0.15f));
  b.Add(Osc(Source::Sine, 0, 0.3f, 2637, 0.4f).Env(0.0005f, 0.1f));
  b.Add(Osc(Source::Sine, 0.03f, 0.08f, 380, 0.9f).Glide(260).Env(0.001f, 0.04f));
  b.Add(Hiss(0, 0.01f, 0.3f).Env(0.0002f, 0.004f).Hp(5000));
  return b.Finish(name, 0.7f);
}

// A knife drawn through the air.
AudioClipPtr KnifeSwish(const std::string& name) {
  Buffer b(0.25f, 1, SeedFromName(name));
  b.Add(Hiss(0, 0.22f, 0.8f).Env(0.08f, 0, 0.1f).Bp(3200, 2.5f));
  b.Add(Hiss(0.05f, 0.12f, 0.4f).Env(0.03f, 0, 0.06f).Bp(6000, 3));
  return b.Finish(name, 0.6f);
}

// The spoon of a grenade flying off and the pin's ring.
AudioClipPtr GrenadePin(const std::string& name) {
  Buffer b(0.3f, 1, SeedFromName(name));
  b.Add(Osc(Source::Sine, 0, 0.12f, 3100, 0.5f).Env(0.0005f, 0.04f));
  b.Add(Hiss(0.08f, 0.05f, 0.6f).Env(0.0005f, 0.012f).Lp(3000));
  b.Add(Osc(Source::Sine, 0.09f, 0.15f, 1900, 0.4f).Env(0.0005f, 0.05f));
  return b.Finish(name, 0.6f);
}

}  // namespace engine::recipes
