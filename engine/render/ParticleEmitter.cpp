/*
 * Emits, moves and expires particles kept in one world-space list. Play resets the clock and fires
 * the burst; Update feeds frame time to Simulate, which advances the living particles and then,
 * while playing, emits new ones. The random state is seeded in Awake and not by Play, so a replay
 * continues the sequence.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(ParticleEmitter);

void ParticleEmitter::Reflect(FieldVisitor& v) {
  v.Field("playOnAwake", playOnAwake);
  v.Field("looping", looping);
  v.Field("duration", duration);
  v.Field("emissionRate", emissionRate);
  v.Field("burstCount", burstCount);
  v.Field("lifetime", lifetime);
  v.Field("startSpeed", startSpeed);
  v.Field("spreadAngle", spreadAngle);
  v.Field("startSize", startSize);
  v.Field("endSize", endSize);
  v.Field("startColor", startColor);
  v.Field("endColor", endColor);
  v.Field("gravity", gravity);
  v.Field("maxParticles", maxParticles);
  v.Field("sprite", sprite);
  v.Field("additive", additive);
  v.Field("seed", seed);
}

void ParticleEmitter::Awake() {
  // Seed 0 starts the state at 1; a zero state would stay zero through the shifts.
  rng_ = uint32_t(seed) * 2654435761u + 1u;
  particles_.reserve(size_t(std::max(0, maxParticles)));
}

void ParticleEmitter::OnEnable() {
  RenderRegistry::Get().emitters.Add(this);
  if (playOnAwake) Play();
}

void ParticleEmitter::OnDisable() {
  RenderRegistry::Get().emitters.Remove(this);
  playing_ = false;
  particles_.clear();
}

void ParticleEmitter::Update() { Simulate(Time().deltaTime); }

float ParticleEmitter::NextUnit() {
  // xorshift32: cheap, and a fixed seed gives the same puff every run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // Keeps the top 24 bits, which a float holds exactly, so the result runs from 0 to just under 1
  // and never rounds up to 1.
  return float(rng_ >> 8) / float(1u << 24);
}

void ParticleEmitter::Play() {
  playing_ = true;
  playTime_ = 0;
  emitDebt_ = 0;
  if (burstCount > 0) Emit(burstCount);
}

void ParticleEmitter::Stop() { playing_ = false; }
void ParticleEmitter::Clear() { particles_.clear(); }

void ParticleEmitter::Emit(int count) {
  const Vec3 origin = node().position();
  const Quat rot = node().rotation();
  const float spread = glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f));
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // Uniform direction inside the cone around +Z.
    const float cosT = 1 - NextUnit() * (1 - std::cos(spread));
    // The cosine, not the angle, is drawn evenly, which keeps directions from crowding the axis.
    // At a spread of 90 degrees a draw of 0.5 gives cosine 0.5, or 60 degrees. The max guards the
    // root against rounding below zero.
    const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    const float phi = NextUnit() * 6.2831853f;
    const Vec3 dir = rot * Vec3(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
    // Varies life from 80% to 120% of the field; the floor below keeps it positive even when the
    // field is zero.
    const float life = lifetime * (0.8f + 0.4f * NextUnit());
    particles_.push_back({origin, dir * startSpeed, 0, std::max(life, 1e-3f)});
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0) return;
  const Vec3 g(0, -gravity, 0);
  for (auto& p : particles_) {
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    p.age += dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  playTime_ += dt;
  // The step that reaches the duration emits nothing, while particles already living carry on in
  // later calls.
  if (!looping && playTime_ >= duration) {
    playing_ = false;
    return;
  }
  // Carries the fraction between frames. At rate 10 and 0.016 s each frame adds 0.16, so the
  // seventh reaches 1.12, emits one and keeps 0.12. Particles refused by maxParticles are not owed
  // later.
  emitDebt_ += emissionRate * dt;
  const int n = int(emitDebt_);
  emitDebt_ -= float(n);
  if (n > 0) Emit(n);
}

}  // namespace engine
