#pragma once
// Pad vibration for what the player feels: hits taken and explosions
// nearby. Off when the player turned "Vibration" off; headless runs count
// the requests (the console's `rumble`).
#include <algorithm>

#include "contracts/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace Vibration {

inline void Shake(float strength, float seconds) {
  if (strength <= 0 || !PrefKeys::Vibration.Is(PrefKeys::kOn)) return;
  if (auto* input = engine::TheEngine().Service<engine::InputSystem>())
    input->Rumble(std::clamp(strength, 0.0f, 1.0f), seconds);
}

// A hit of `damage` hit points: a tenth of the health shakes at full strength.
inline void Hit(float damage) { Shake(0.3f + damage / 10.0f, 0.2f); }

// An explosion `distance` metres away; beyond 30 m nothing is felt.
inline void Explosion(float distance) { Shake(1.0f - distance / 30.0f, 0.45f); }

}  // namespace Vibration
