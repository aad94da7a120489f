#pragma once
// The walker's stance: standing, crouched or prone (toggled by their
// buttons, a rise only where there is room), the capsule and eye height
// that go with it, and leaning round corners. The walker's crouched and
// prone fields show the stance; it changes only here, and each change is
// logged.
#include "engine/core/Math.h"

class FPSRigidBodyWalker;

class WalkerStance {
 public:
  enum class Stance { Standing, Crouched, Prone };

  explicit WalkerStance(FPSRigidBodyWalker& walker) : w_(walker) {}

  Stance stance() const;
  static const char* Name(Stance stance);

  // Per frame.
  void UpdateCrouch(float now);
  bool ReleaseStands(float now) const;
  void UpdateProne(float now);
  // Per physics step.
  void UpdateCapsuleHeight(float step);
  void UpdateLean(float step);

 private:
  void Enter(Stance stance);
  void StandUp(float damp);
  bool RoomToStand(bool fromBase) const;
  bool RoomToCrouch() const;
  engine::Vec3 CapsuleBase() const;
  engine::Vec3 CapsuleTop(float height) const;

  FPSRigidBodyWalker& w_;
};
