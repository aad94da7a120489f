#pragma once
// Slow motion: the bullet-time button (or a timed call) eases the game clock
// toward the player's bulletTimeSpeed and back to 1, scales the physics step
// with it, and plays the entry and exit sounds. The fields are the
// FPSPlayer's.
#include "engine/core/Sequence.h"

class FPSPlayer;

class BulletTime {
 public:
  explicit BulletTime(FPSPlayer& player) : p_(player) {}

  // The physics step at time scale 1, remembered at start.
  void RememberBaseStep();
  // Per frame.
  void Update();
  // Bullet time on for `duration` game seconds (checked every 0.1 s).
  engine::Sequence Activate(float duration);

 private:
  FPSPlayer& p_;
};
