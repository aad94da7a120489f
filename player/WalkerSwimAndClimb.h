#pragma once
// The walker's two modes without ground underfoot: swimming (the stroke's
// rise and dive with the view, buoyancy, holding breath and drowning) and
// climbing a ladder (vertical speed from the view, up and down with jump
// and crouch).
class FPSRigidBodyWalker;

class WalkerSwimAndClimb {
 public:
  explicit WalkerSwimAndClimb(FPSRigidBodyWalker& walker) : w_(walker) {}

  // Per physics step, in the walker's order.
  void UpdateLadderAndWater();
  void UpdateDrowning(float now);
  // The vertical speed a climber wants this step.
  float LadderClimbSpeed() const;
  // In water: buoyancy and the dive and rise buttons, gravity off.
  void ApplySwimming(float now, float step);

 private:
  FPSRigidBodyWalker& w_;
};
