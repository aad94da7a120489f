#pragma once
// One piece of a shattered breakable: thrown off under physics, left to
// bounce and settle, then sunk out of sight and handed back to the shatter
// pool after its time.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ShatterPiece : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(ShatterPiece)
 public:
  enum class State { Resting, Flying, Sinking };

  float lifetime = 4;     // seconds from the throw until it starts to sink
  float sinkTime = 1;     // seconds it takes to sink out of sight
  float sinkDepth = 0.25f;

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

  // Starts the piece's flight from where it stands (it is already active).
  void Launch(const engine::Vec3& velocity, const engine::Vec3& spin);
  State state() const { return state_; }

 private:
  void SetState(State s);
  void Sink(float dt);

  State state_ = State::Resting;
  double sinkAt_ = 0;
  double backAt_ = 0;
};
