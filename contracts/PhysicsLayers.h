#pragma once
// The physics layers the scene content and the code agree on. Layers 2 and
// 10 are the scenes' own conventions that the code only passes on.
#include <initializer_list>

#include "engine/core/Reflect.h"

namespace PhysicsLayers {

inline constexpr int kWorld = 0;        // world objects and props
inline constexpr int kBreakable = 1;    // objects shots can break
inline constexpr int kLayer2 = 2;       // scene convention
inline constexpr int kDragged = 8;      // objects the player drags
inline constexpr int kLayer10 = 10;     // scene convention; soldiers see through it to targets
inline constexpr int kPlayerBody = 11;  // the player's capsule
inline constexpr int kThirdPersonBody = 12;  // the player's third-person body
inline constexpr int kSoldiers = 13;    // soldiers' bodies and body parts
inline constexpr int kScreenFade = 14;  // the screen-fade overlay, never moved by world recentring
inline constexpr int kWater = 18;       // water surfaces
inline constexpr int kPlayerLean = 20;  // the player's lean collider

constexpr engine::LayerMask Mask(std::initializer_list<int> layers) {
  engine::LayerMask mask;
  for (int layer : layers) mask.bits |= 1u << layer;
  return mask;
}

// What a soldier's sight and shots test.
inline constexpr engine::LayerMask kSoldierSight = Mask({kWorld, kLayer10, kPlayerBody, kSoldiers, kPlayerLean});

}  // namespace PhysicsLayers
