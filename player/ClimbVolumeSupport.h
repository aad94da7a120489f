#pragma once
// What the ladder and ledge volumes share: finding the player the main
// camera follows, and telling the player's body capsule from everything else
// that passes through a volume.
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "player/CameraControl.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"

namespace climbvolume {

// The player object as the main camera's rig names it; the node tagged
// "Player" when the camera names none (a test scene without a camera).
inline engine::Node* FindPlayer(const engine::Scene& scene) {
  if (engine::Node* cam = scene.FindWithTag("MainCamera"))
    if (auto* control = cam->GetComponent<CameraControl>(); control && control->playerObj)
      return control->playerObj.get();
  return scene.FindWithTag("Player");
}

// The walker whose body capsule `other` is, when `other` is tagged "Player".
// The lean capsule and anything else passing through count for nothing.
inline FPSRigidBodyWalker* WalkerOf(engine::Collider& other, engine::Node* playerObj) {
  if (other.node().tag != "Player") return nullptr;
  engine::Node* n = playerObj ? playerObj : &other.node();
  auto* walker = n->GetComponent<FPSRigidBodyWalker>();
  return walker && static_cast<engine::Collider*>(walker->capsule()) == &other ? walker : nullptr;
}

}  // namespace climbvolume
