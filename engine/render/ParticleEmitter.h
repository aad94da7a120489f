#pragma once
// Simple CPU particles drawn as camera-facing quads: muzzle smoke, dust,
// sparks, blood puffs. Particles live in world space once emitted, so a
// moving emitter leaves a trail. They advance on game time (a paused game
// freezes them). Randomness comes from the emitter's own generator: cosmetic
// effects must not shift the world's seeded sequence.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ParticleEmitter : public Component {
  LONGSHOT_COMPONENT_TYPE(ParticleEmitter)
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
  };

  bool playOnAwake = true;
  bool looping = true;
  float duration = 1;        // seconds of emission when not looping
  float emissionRate = 10;   // particles per second while playing
  int burstCount = 0;        // emitted at once when play starts
  float lifetime = 1;
  float startSpeed = 2;
  float spreadAngle = 25;    // cone half-angle around the node's forward, degrees
  float startSize = 0.2f;
  float endSize = 0.4f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  float gravity = 0;         // metres per second squared, downwards
  int maxParticles = 200;
  std::string sprite;        // picture path; empty: a soft round dot
  bool additive = false;
  int seed = 1;

  void Reflect(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Play();
  void Stop();   // no new particles; the living ones finish
  void Clear();  // removes every particle
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances by dt seconds (Update calls this with the frame time).
  void Simulate(float dt);

 private:
  float NextUnit();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float playTime_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 1;
};

}  // namespace engine
