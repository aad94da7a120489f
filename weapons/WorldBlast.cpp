/*
 * Carries the effects of a blast to the things around it: damage chosen by physics layer,
 * vibration by distance from the main camera, and the return of pooled marks before their carrier
 * goes. The functions keep no state between calls and can be used separately.
 */
#include "weapons/WorldBlast.h"

#include <vector>

#include "contracts/DamageHit.h"
#include "contracts/Vibration.h"
#include "contracts/PhysicsLayers.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "player/FPSPlayer.h"
#include "weapons/BreakableObject.h"
#include "weapons/FadeOutDecals.h"
#include "weapons/WeaponEffects.h"
#include "weapons/ZelObjectPool.h"

namespace WorldBlast {

// Inactive objects are searched too. The first player found decides the result, which is null as
// well when its effects component is of another type.
WeaponEffects* FindPlayerEffects() {
  engine::Scene* scene = engine::TheEngine().activeScene();
  if (!scene) return nullptr;
  for (int i = 0; i < scene->rootCount(); ++i)
    if (FPSPlayer* player = scene->root(i)->GetComponentInChildren<FPSPlayer>(true))
      return dynamic_cast<WeaponEffects*>(player->WeaponEffectsComponent.get());
  return nullptr;
}

void Feel(const engine::Vec3& centre) {
  if (const engine::Camera* view = engine::Camera::Main())
    Vibration::Explosion(glm::length(centre - view->node().position()));
}

void Damage(engine::Node& target, int layer, float amount, const engine::Vec3& origin, engine::Node* source,
            float force, float reach) {
  switch (layer) {
    case PhysicsLayers::kWorld:
      // The push has to be noted before the damage message, since that message may be what breaks
      // the object.
      if (auto* breakable = target.GetComponent<BreakableObject>()) breakable->NoteBlast(origin, force, reach);
      target.SendMessage("ApplyDamage", amount);
      return;
    case PhysicsLayers::kPlayerBody: {
      DamageHit hit;
      hit.damage = amount;
      SendHit(target, hit);
      return;
    }
    case PhysicsLayers::kSoldiers: {
      // A soldier's body and a hit zone on the same object each take it.
      DamageHit hit;
      hit.damage = amount;
      hit.attackerPos = origin;
      hit.attacker = source;
      hit.isExplosion = true;
      std::vector<DamageReceiver*> receivers;
      target.GetComponents(receivers);
      for (DamageReceiver* r : receivers) r->ReceiveHit(hit);
      return;
    }
    // Objects on other layers take no damage.
    default:
      return;
  }
}

void ReleaseStuckMarks(engine::Node& obj) {
  // The marks are gathered first, so handing them back cannot disturb the walk through the
  // children.
  std::vector<FadeOutDecals*> marks;
  obj.GetComponentsInChildren(marks, true);
  for (FadeOutDecals* mark : marks) {
    // A mark with an anchor is returned by that anchor, as the pool recognises only the root node
    // of a copy.
    engine::Node* root = mark->anchor ? mark->anchor.get() : &mark->node();
    if (ZelObjectPool::instance) ZelObjectPool::instance->RecyclePooledObj(mark->poolIndex, root);
    else root->SetActive(false);
  }
}

}  // namespace WorldBlast
