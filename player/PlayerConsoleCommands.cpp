// Console commands for the player: instant moves for scripted tests and
// for getting unstuck while playing.
#include <cstdlib>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/NumberText.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PlayerSupport.h"
#include "player/SmoothMouseLook.h"
#include "player/playercontroller.h"

namespace {

using engine::Args;
using engine::CommandResult;

FPSPlayer* ThePlayer() {
  engine::Engine* e = engine::Engine::Current();
  engine::Scene* s = e ? e->activeScene() : nullptr;
  if (!s) return nullptr;
  for (int i = 0; i < s->rootCount(); ++i)
    if (auto* p = s->root(i)->GetComponentInChildren<FPSPlayer>()) return p;
  return nullptr;
}

bool ParseFloat(const std::string& s, float* out) { return engine::ParseFiniteFloat(s, out); }

// Puts the player's feet at the point, at rest, and tells the view to follow
// without smoothing (as a scripted move in play does).
// The older controller's node stands at its feet; it starts the move at
// rest, as the walker does.
CommandResult TeleportOlderController(const engine::Vec3& feet) {
  engine::Engine* e = engine::Engine::Current();
  engine::Scene* s = e ? e->activeScene() : nullptr;
  playercontroller* pc = s ? playersupport::FindInScene<playercontroller>(*s) : nullptr;
  if (!pc) return CommandResult::Fail("no active FPSPlayer or playercontroller in the scene");
  pc->node().SetPosition(feet);
  pc->moveDirection = engine::Vec3(0);
  engine::Physics::SyncTransforms();
  return CommandResult::Ok();
}

CommandResult Teleport(const Args& a) {
  float x, y, z;
  if (!ParseFloat(a[0], &x) || !ParseFloat(a[1], &y) || !ParseFloat(a[2], &z))
    return CommandResult::Fail("usage: teleport X Y Z (numbers)");
  FPSPlayer* player = ThePlayer();
  if (!player) return TeleportOlderController({x, y, z});
  engine::Node& n = player->node();
  auto* walker = n.GetComponent<FPSRigidBodyWalker>();
  const float halfHeight = walker ? walker->capsuleHeight() * 0.5f : 1;
  n.SetPosition({x, y + halfHeight, z});
  if (auto* rb = n.GetComponent<engine::RigidBody>()) rb->SetVelocity(engine::Vec3(0));
  if (walker) {
    walker->falling = false;
    walker->fallingDistance = 0;
  }
  const float now = float(engine::Time().time);
  if (auto* cc = player->CameraControlComponent.get()) cc->movingTime = now;
  if (auto* look = player->MouseLookComponent.get()) look->playerMovedTime = now;
  engine::Physics::SyncTransforms();
  return CommandResult::Ok();
}

const bool registered = [] {
  engine::Console::Register("teleport", 3, 3, "teleport X Y Z (the player's feet, at rest)", Teleport);
  return true;
}();

}  // namespace
