// Console commands of the weapons: turning the view onto a node, and what
// the weapon in hand, the pool, the marks and the hit feedback say.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "enemies/LocationDamage.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "player/FPSPlayer.h"
#include "player/SmoothMouseLook.h"
#include "weapons/Grenade.h"
#include "weapons/HitFeedback.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponEffects.h"
#include "weapons/ZelObjectPool.h"

namespace {

using engine::Args;
using engine::CommandResult;
using engine::Node;
using engine::QueryResult;
namespace Console = engine::Console;

// Goes through the root nodes in order and returns the first match, or null without an active
// scene or a match. The commands search afresh on each call and keep no pointer, as a scene load
// may have replaced the component since the last one.
template <class T>
T* FindInScene() {
  engine::Scene* scene = engine::TheEngine().activeScene();
  if (!scene) return nullptr;
  for (int i = 0; i < scene->rootCount(); ++i)
    if (T* t = scene->root(i)->GetComponentInChildren<T>(true)) return t;
  return nullptr;
}

// The head zone's node, or the node itself.
Node* AimPoint(Node* target, bool head) {
  if (!head) return target;
  std::vector<LocationDamage*> zones;
  target->GetComponentsInChildren(zones, true);
  for (LocationDamage* z : zones)
    if (z->isHeadZone()) return &z->node();
  return nullptr;
}

// The view's yaw and pitch are angles on top of the rig's original
// rotation; solving for them turns the camera exactly onto the point.
CommandResult Aim(const Args& a) {
  std::string error;
  Node* target = Console::FindNode(a[0], &error);
  if (!target) return CommandResult::Fail(error);
  // The argument count alone decides this, so a second word other than "head" is refused instead
  // of being ignored.
  const bool head = a.size() == 2;
  if (head && a[1] != "head") return CommandResult::Fail("usage: aim PATH [head]");
  Node* point = AimPoint(target, head);
  // Reached only when the head was asked for: without it AimPoint hands back the target itself.
  if (!point) return CommandResult::Fail("node " + target->Path() + " has no head zone (LocationDamage with headShot)");
  SmoothMouseLook* look = FindInScene<SmoothMouseLook>();
  PlayerWeapons* weapons = FindInScene<PlayerWeapons>();
  Node* cam = weapons && weapons->cameraObj ? weapons->cameraObj.get() : nullptr;
  if (!look || !cam) return CommandResult::Fail("no player view in the scene");
  const engine::Vec3 d = point->position() - cam->position();
  // Normalising a vector of no length would put NaN into the view's angles.
  if (glm::length(d) < 1e-4f) return CommandResult::Fail("the view is inside " + point->Path());
  // The inverse takes the direction out of world space into the frame of the original rotation,
  // where the two angles are counted.
  const engine::Vec3 local = glm::inverse(look->originalRotation) * glm::normalize(d);
  // Yaw is counted from +z towards +x, pitch from the level plane upwards: a local direction of
  // (1, 0, 1) gives yaw 45 and pitch 0, and (0, 1, 1) gives yaw 0 and pitch 45.
  const float yaw = glm::degrees(std::atan2(local.x, local.z));
  const float pitch = glm::degrees(std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z)));
  // The recoil is taken off so that angle and recoil together make the solved direction: a yaw of
  // 30 with a recoilX of 2 is stored as 28.
  look->rotationX = yaw - look->recoilX;
  look->rotationY = pitch - look->recoilY;
  look->playerMovedTime = float(engine::Time().time);
  // The identity, with w first: a turn left on the camera itself would add to the rig's and carry
  // the view off the point.
  cam->SetLocalRotation(engine::Quat(1, 0, 0, 0));
  return CommandResult::Ok();
}

// Shared by the registration and the refusal in WeaponQuery, so the help and the error list the
// same words.
constexpr const char* kWeaponUsage = "weapon [name|number|magazine|ammo|state|shots|pellets|switches|anim|camanim]";

QueryResult WeaponQuery(const Args& a) {
  PlayerWeapons* weapons = FindInScene<PlayerWeapons>();
  if (!weapons) return QueryResult::Fail("no PlayerWeapons in the scene");
  WeaponBehavior* w = weapons->CurrentWeaponBehaviorComponent.get();
  // Empty hands are an answer and not a failure. This comes before the argument is looked at, so
  // even an unknown word gets "none" here.
  if (!w) return QueryResult::Value("none");
  const std::string what = a.empty() ? "" : a[0];
  if (what == "name") return QueryResult::Value(w->node().name());
  if (what == "number") return QueryResult::Value(std::to_string(weapons->currentWeapon));
  if (what == "magazine") return QueryResult::Value(std::to_string(w->bulletsLeft));
  if (what == "ammo") return QueryResult::Value(std::to_string(w->ammo));
  if (what == "state") return QueryResult::Value(weapons::WeaponStateName(w->state()));
  if (what == "shots") return QueryResult::Value(std::to_string(w->shotsFired()));
  if (what == "pellets") return QueryResult::Value(std::to_string(w->pelletsCast()));
  if (what == "switches") return QueryResult::Value(std::to_string(weapons->switchCount()));
  // The animation states the weapon's and the camera's controllers play.
  if (what == "anim") return QueryResult::Value(w->animation() ? w->animation().state() : "none");
  if (what == "camanim") {
    // Two things can be missing, the link itself and what it links to, so both are tested before
    // the state is read.
    engine::AnimatorLink* camera = weapons->cameraAnimation();
    return QueryResult::Value(camera && *camera ? camera->state() : "none");
  }
  // An unknown word stops here; no word at all goes on to the summary, which for 7 bullets in the
  // magazine and 21 in reserve reads as the name, "7/21" and the state.
  if (!what.empty())
    return QueryResult::Fail(std::string("usage: ") + kWeaponUsage);
  return QueryResult::Value(w->node().name() + " " + std::to_string(w->bulletsLeft) + "/" + std::to_string(w->ammo) +
                            " " + weapons::WeaponStateName(w->state()));
}

QueryResult PoolQuery(const Args& a) {
  ZelObjectPool* pool = ZelObjectPool::instance;
  if (!pool) return QueryResult::Fail("no ZelObjectPool in the scene");
  if (a.empty()) return QueryResult::Value(std::to_string(pool->totalObjects()));
  char* end = nullptr;
  const long index = std::strtol(a[0].c_str(), &end, 10);
  // The whole argument has to be a number: "3" passes, while "3x" leaves `end` on the x and is
  // refused. Empty text needs its own test, because `end` then stands on the closing zero just as
  // after a good number.
  if (a[0].empty() || *end) return QueryResult::Fail("usage: pool [ENTRY] (copies made, or active copies of ENTRY)");
  return QueryResult::Value(std::to_string(pool->ActiveCount(int(index))));
}

QueryResult EffectsQuery(const Args& a) {
  WeaponEffects* fx = FindInScene<WeaponEffects>();
  if (!fx) return QueryResult::Fail("no WeaponEffects in the scene");
  if (a[0] == "marks") return QueryResult::Value(std::to_string(fx->marksPlaced()));
  if (a[0] == "impacts") return QueryResult::Value(std::to_string(fx->impactsShown()));
  if (a[0] == "surface") return QueryResult::Value(fx->lastSurface());
  // This count is a static of Grenade and not kept by the effects component, yet the query still
  // fails in a scene without WeaponEffects.
  if (a[0] == "explosions") return QueryResult::Value(std::to_string(Grenade::explosions));
  return QueryResult::Fail("usage: effects marks|impacts|surface|explosions");
}

QueryResult HitsQuery(const Args& a) {
  FPSPlayer* player = FindInScene<FPSPlayer>();
  // The counters are read from the feedback that belongs to the player, not from the first one
  // found in the scene.
  HitFeedback* fb = HitFeedback::Of(player);
  if (!fb) return QueryResult::Fail("no HitFeedback on the player");
  if (a[0] == "hits") return QueryResult::Value(std::to_string(fb->hits()));
  if (a[0] == "kills") return QueryResult::Value(std::to_string(fb->kills()));
  if (a[0] == "headshots") return QueryResult::Value(std::to_string(fb->headshots()));
  return QueryResult::Fail("usage: hitfeedback hits|kills|headshots");
}

// Initialising this constant runs the registrations at program start; the handlers sit in an
// unnamed namespace, so no other source file can register them. The two numbers are the least and
// the most arguments: Aim, EffectsQuery and HitsQuery read a[0] without a test and rely on a least
// count of 1.
const bool registered = [] {
  Console::Register("aim", 1, 2, "aim PATH [head] (turn the view onto a node, or onto its head zone)", Aim);
  Console::RegisterQuery("weapon", 0, 1, kWeaponUsage, WeaponQuery);
  Console::RegisterQuery("pool", 0, 1, "pool [ENTRY] (copies the object pool made, or active copies of an entry)",
                         PoolQuery);
  Console::RegisterQuery("effects", 1, 1, "effects marks|impacts|surface|explosions", EffectsQuery);
  Console::RegisterQuery("hitfeedback", 1, 1, "hitfeedback hits|kills|headshots", HitsQuery);
  return true;
}();

}  // namespace
