#include "enemies/CharacterDamage.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "contracts/PlayerPresence.h"
#include "enemies/AI.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/RemoveBody.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

LONGSHOT_COMPONENT(CharacterDamage);

void CharacterDamage::Reflect(engine::FieldVisitor& v) {
  v.Field("onDie", onDie);
  v.Field("AIComponent", AIComponent);
  v.Field("RemoveBodyComponent", RemoveBodyComponent);
  v.Field("hitPoints", hitPoints);
  v.Field("attackForce", attackForce);
  v.Field("gunItem", gunItem);
  v.Field("gunObj", gunObj);
  v.Field("gunItemRotation", gunItemRotation);
  v.Field("gunStayTime", gunStayTime);
  v.Field("deadReplacement", deadReplacement);
  v.Field("dieSound", dieSound);
  v.Field("notParent", notParent);
  v.Field("removeBody", removeBody);
  v.Field("bodyStayTime", bodyStayTime);
  v.Field("sloMoDeathChance", sloMoDeathChance);
  v.Field("sloMoDeathTime", sloMoDeathTime);
  v.Field("sloMoBackstab", sloMoBackstab);
  v.Field("sloMoBackstabTime", sloMoBackstabTime);
  v.Field("ragdollActive", ragdollActive);
}

void CharacterDamage::OnEnable() {
  RemoveBodyComponent = node().GetComponent<RemoveBody>();
  if (removeBody && RemoveBodyComponent) RemoveBodyComponent->SetEnabled(false);
  if (!AIComponent) AIComponent = node().GetComponent<AI>();
  initialHitPoints = hitPoints;
}

void CharacterDamage::DamageReaction(engine::Node* attacker, bool isPlayer) {
  AI* ai = AIComponent.get();
  if (!ai || ai->damaged || ai->huntPlayer || !attacker) return;
  if (isPlayer) {
    if (ai->ignoreFriendlyFire) return;
    contracts::PlayerPresence* player = ai->player();
    if (!player || !player->body()) return;
    ai->target = player->body();
    ai->targetEyeHeight = ai->PlayerEyeHeight();
    ai->playerAttacked = true;
    ai->TargetAIComponent = nullptr;
    ai->damaged = true;
    return;
  }
  // A hazard without a behaviour on its node has no one to turn on.
  AI* other = attacker->GetComponent<AI>();
  if (!other || other->factionNum == ai->factionNum) return;
  ai->target = attacker;
  ai->TargetAIComponent = other;
  ai->targetEyeHeight = other->eyeHeight;
  ai->damaged = true;
}

void CharacterDamage::ApplyDamage(float damage, engine::Vec3 attackDir, engine::Vec3 attackerPos,
                                  engine::Node* attacker, bool isPlayer, bool isExplosion, engine::Node* hitBody,
                                  float bodyForce) {
  // A corpse's hit zones can still be struck by a shot in flight; it dies once.
  if (hitPoints <= 0 || died_) return;
  AI* ai = AIComponent.get();
  if (initialHitPoints > 0 && hitPoints / initialHitPoints < kReactionHealth && !isExplosion)
    DamageReaction(attacker, isPlayer);

  contracts::PlayerPresence* player = ai ? ai->player() : contracts::PlayerPresence::Find(scene());
  if (hitPoints - damage <= 0) {
    hitPoints = 0;
  } else if (ai && ai->playerIsBehind && player && player->meleeStrike()) {
    hitPoints -= kBackstabFactor * damage;
    if (sloMoBackstab) player->ActivateBulletTime(sloMoBackstabTime);
  } else {
    hitPoints -= damage;
  }
  explosionCheck = isExplosion;
  attackerPos2 = attackerPos;
  attackDir2 = attackDir;
  if (ai) ai->attackedTime = float(engine::Time().time);
  if (hitPoints <= 0) Die(hitBody, isPlayer);
}

void CharacterDamage::Die(engine::Node* hitBody, bool isPlayer) {
  died_ = true;
  hitPoints = 0;
  onDie.Invoke(&node());
  AI* ai = AIComponent.get();
  if (ai)
    if (engine::AudioSource* voice = ai->vocalFx()) voice->Stop();
  if (isPlayer && engine::WorldRandom().Value() <= sloMoDeathChance)
    if (contracts::PlayerPresence* player = contracts::PlayerPresence::Find(scene()))
      player->ActivateBulletTime(sloMoDeathTime);
  if (!dieSound.empty()) {
    if (auto* s = node().AddComponent<engine::AudioSource>()) {
      s->playOnAwake = false;
      s->spatialBlend = 1;
      s->PlayOneShot(dieSound, 1);
    }
  }
  if (ai)
    if (NPCRegistry* registry = ai->registry()) registry->UnregisterNPC(ai);
  StopSoldier();
  if (!deadReplacement.empty())
    ReplacementDeath();
  else
    FallDeath(hitBody);
}

// Behaviour, legs and weapon stop for good.
void CharacterDamage::StopSoldier() {
  AI* ai = AIComponent.get();
  if (!ai) return;
  if (NPCAttack* attack = ai->attack()) {
    attack->HideMuzzleFlash();
    attack->SetEnabled(false);
  }
  ai->StopAllSequences();
  ai->EnterState(AIState::Dead);
  if (engine::NavAgent* agent = ai->agent()) {
    agent->Stop();
    agent->SetEnabled(false);
  }
  ai->SetEnabled(false);
}

void CharacterDamage::StartCorpseRemoval(RemoveBody* remover) {
  if (!remover) return;
  if (removeBody) {
    remover->bodyStayTime = bodyStayTime;
    remover->SetEnabled(true);
  } else {
    remover->SetEnabled(false);
  }
}

void CharacterDamage::DropWeapon() {
  engine::Node* held = gunObj.get();
  if (!held) return;
  held->SetActive(false);
  if (gunItem.empty()) return;
  engine::SceneFileError error;
  engine::Node* gun = engine::InstantiatePrefab(gunItem, scene(), nullptr, &error);
  if (!gun) {
    engine::Log::Error("<color=red>CharacterDamage:</color> " + node().Path() + ": gunItem " + gunItem + ": " +
                       error.ToString());
    return;
  }
  gun->SetPositionAndRotation(held->position() + node().forward() * 0.45f,
                              held->rotation() * engine::EulerDegrees(gunItemRotation));
  gunInst = gun;
}

// Without a ragdoll the soldier keels over where it stood: its hit zones stop
// taking hits (the behaviour is disabled), the held weapon drops, and the
// corpse stays until RemoveBody takes it.
void CharacterDamage::FallDeath(engine::Node* hitBody) {
  ragdollActive = true;
  DropWeapon();
  engine::Vec3 push = attackDir2;
  push.y = 0;
  if (glm::length(push) < 1e-4f) push = -node().forward();
  StartSequence(Fall(glm::normalize(push)));
  StartCorpseRemoval(RemoveBodyComponent.get());
}

engine::Sequence CharacterDamage::Fall(engine::Vec3 pushDir) {
  // Tip over about the horizontal axis across the push, over half a second.
  const engine::Vec3 axis = glm::normalize(glm::cross(engine::Vec3(0, 1, 0), pushDir));
  const engine::Quat upright = node().rotation();
  constexpr float kFallTime = 0.5f;
  float t = 0;
  while (t < kFallTime) {
    co_await engine::NextFrame();
    t += engine::Time().deltaTime;
    const float angle = glm::radians(90.0f) * glm::min(t / kFallTime, 1.0f);
    node().SetRotation(glm::angleAxis(angle, axis) * upright);
  }
}

void CharacterDamage::ReplacementDeath() {
  engine::SceneFileError error;
  engine::Node* body = engine::InstantiatePrefab(deadReplacement, scene(), nullptr, &error);
  if (!body) {
    engine::Log::Error("<color=red>CharacterDamage:</color> " + node().Path() + ": deadReplacement " +
                       deadReplacement + ": " + error.ToString() + "; the soldier falls instead");
    FallDeath(nullptr);
    return;
  }
  body->SetPositionAndRotation(node().position(), node().rotation());
  dead = body;
  // The pose: each replacement node takes the pose of the namesake under the
  // corresponding soldier node.
  struct Copy {
    static void Pose(engine::Node& from, engine::Node& to) {
      for (int i = 0; i < to.childCount(); ++i) {
        engine::Node* child = to.child(i);
        if (engine::Node* src = from.FindChild(child->name())) {
          child->SetPositionAndRotation(src->position(), src->rotation());
          Pose(*src, *child);
        }
      }
    }
  };
  Copy::Pose(node(), *body);
  const engine::Vec3 from = attackerPos2;
  const engine::Vec3 dir = glm::length(node().position() - from) > 1e-4f ? glm::normalize(node().position() - from)
                                                                          : engine::Vec3(0, 0, 1);
  if (engine::Node* chest = body->Find("Chest"))
    if (auto* rb = chest->GetComponentInChildren<engine::RigidBody>()) rb->AddForce(dir * 10.0f, engine::ForceMode::Impulse);
  StartCorpseRemoval(body->GetComponent<RemoveBody>());
  engine::Node* doomed = notParent && node().parent() ? node().parent() : &node();
  doomed->Destroy();
}
