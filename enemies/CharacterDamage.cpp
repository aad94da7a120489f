/*
 * Takes hits off a soldier's hit points and carries out its death. ApplyDamage lets a weakened
 * soldier turn on its attacker, subtracts the damage, stores where the hit came from and calls Die
 * when nothing is left. Die announces the death and shuts down the behaviour before it picks one
 * of three endings: ragdoll, replacement body or plain fall. Those endings read the stored hit, so
 * it has to be written before Die runs. A prefab that cannot be spawned never stops a death, since
 * the soldier then falls without it.
 */
#include "enemies/CharacterDamage.h"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "contracts/PlayerPresence.h"
#include "enemies/AI.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/RemoveBody.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RigidBody.h"

LONGSHOT_COMPONENT(CharacterDamage);

// initialHitPoints is left out because OnEnable derives it from hitPoints.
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
  // The remover stays off while the soldier lives; StartCorpseRemoval switches it on after death.
  if (removeBody && RemoveBodyComponent) RemoveBodyComponent->SetEnabled(false);
  if (!AIComponent) AIComponent = node().GetComponent<AI>();
  // Taken anew at each enable, so a wounded soldier that is switched off and on again counts its
  // remaining points as full health.
  initialHitPoints = hitPoints;
}

// The first attacker sticks: once damaged is set, later hits change nothing until it is cleared,
// as AI::SearchTarget does when there is no target left to chase.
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
  // Fire from the soldier's own faction does not turn it.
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
  // The share is measured before this hit is subtracted. A soldier with 100 points does not react
  // to a first hit of 50, but does to the next one, as 0.5 is below 0.65.
  if (initialHitPoints > 0 && hitPoints / initialHitPoints < kReactionHealth && !isExplosion)
    DamageReaction(attacker, isPlayer);

  contracts::PlayerPresence* player = ai ? ai->player() : contracts::PlayerPresence::Find(scene());
  // A hit that would kill anyway is settled first, so it brings neither the backstab factor nor
  // its slow motion.
  if (hitPoints - damage <= 0) {
    hitPoints = 0;
  } else if (ai && ai->playerIsBehind && player && player->meleeStrike()) {
    // A strike of 3 takes 96 points and one of 4 takes 128. The result may drop below zero, which
    // the final check treats as death.
    hitPoints -= kBackstabFactor * damage;
    if (sloMoBackstab) player->ActivateBulletTime(sloMoBackstabTime);
  } else {
    hitPoints -= damage;
  }
  // DeathPush, FallDeath and ReplacementDeath read these values, so they are stored before Die is
  // called.
  explosionCheck = isExplosion;
  attackerPos2 = attackerPos;
  attackDir2 = attackDir;
  if (ai) ai->attackedTime = float(engine::Time().time);
  if (hitPoints <= 0) Die(hitBody, isPlayer);
}

void CharacterDamage::Die(engine::Node* hitBody, bool isPlayer) {
  // Set before onDie is raised, so a listener that damages the soldier again is turned away by
  // ApplyDamage instead of starting a second death.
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
  // Has to precede the endings below, or the agent and the behaviour could go on moving a body
  // that is falling.
  StopSoldier();
  engine::Ragdoll* ragdoll = node().GetComponent<engine::Ragdoll>();
  // A ragdoll of a single part has no joints to fall by, so it is passed over for the other
  // endings.
  if (ragdoll && ragdoll->partCount() > 1)
    RagdollDeath(*ragdoll, hitBody);
  else if (!deadReplacement.empty())
    ReplacementDeath();
  else
    FallDeath(hitBody);
}

// The bone bodies stop following the animation and fall as one jointed body;
// the hit part gets its push a moment later, once the joints hold.
void CharacterDamage::RagdollDeath(engine::Ragdoll& ragdoll, engine::Node* hitBody) {
  ragdollActive = true;
  ragdoll.Activate(engine::Vec3(0), node().position());
  if (contracts::PlayerPresence* player = contracts::PlayerPresence::Find(scene()))
    if (engine::Node* body = player->body()) IgnoreCollisionsWith(*body);
  DropWeapon();
  // gunInst is filled by DropWeapon, so this has to follow it; it stays null when no pickup was
  // spawned.
  if (engine::Node* gun = gunInst.get()) IgnoreCollisionsWith(*gun);
  StartSequence(DeathPush(engine::Ref<engine::Node>(hitBody)));
  StartCorpseRemoval(RemoveBodyComponent.get());
}

// Holds a Ref instead of a pointer because the hit part may be gone when the wait ends. A bullet
// pushes only the part it struck, a blast pushes each body that is free to move.
engine::Sequence CharacterDamage::DeathPush(engine::Ref<engine::Node> hitBody) {
  co_await engine::Wait(0.02f);
  if (!explosionCheck) {
    if (engine::Node* hit = hitBody.get())
      if (auto* rb = hit->GetComponent<engine::RigidBody>(); rb && !rb->isKinematic)
        rb->AddForce(attackDir2 * attackForce, engine::ForceMode::Impulse);
    co_return;
  }
  // Lowering the origin by 2.5 tilts the push upwards. A blast 3 to the side at the soldier's
  // height gives (3, 2.5, 0), or about (0.77, 0.64, 0) once normalized.
  const engine::Vec3 from = attackerPos2 - engine::Vec3(0, 2.5f, 0);
  const engine::Vec3 away = node().position() - from;
  if (glm::length(away) < 1e-4f) co_return;
  const engine::Vec3 dir = glm::normalize(away);
  std::vector<engine::RigidBody*> bodies;
  node().GetComponentsInChildren(bodies);
  // The direction is shared, but each body draws its own strength, so the limbs do not fly as one
  // block.
  for (engine::RigidBody* rb : bodies)
    if (!rb->isKinematic) rb->AddForce(dir * engine::WorldRandom().Range(2.5f, 4.5f), engine::ForceMode::Impulse);
}

// The corpse's limbs must not shove the player's capsule or the weapon it
// dropped.
void CharacterDamage::IgnoreCollisionsWith(engine::Node& other) {
  std::vector<engine::Collider*> mine, theirs;
  node().GetComponentsInChildren(mine);
  other.GetComponentsInChildren(theirs);
  engine::PhysicsScene& physics = engine::PhysicsScene::Of(scene());
  // The exemption is set pair by pair, so it covers just the colliders present at this moment;
  // anything added later still collides.
  for (engine::Collider* a : mine)
    for (engine::Collider* b : theirs) physics.IgnoreCollision(*a, *b, true);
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
  // The state is entered while the component is still enabled, and after its sequences have
  // stopped, so none of them can change it back.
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
    // The time is handed over first so that the remover finds it in place when it is enabled.
    remover->bodyStayTime = bodyStayTime;
    remover->SetEnabled(true);
  } else {
    remover->SetEnabled(false);
  }
}

// Content names the prefab relative to the content folder and may not
// reach outside it; a miss is logged with the field and the soldier goes on
// without the spawn.
engine::Node* CharacterDamage::SpawnPrefab(const char* field, const std::string& prefab) {
  // Returns null after logging, and callers have to cope: DropWeapon leaves no pickup, and
  // ReplacementDeath turns to the plain fall.
  std::string why;
  const auto path = engine::ResolveInsideContent(engine::ContentRoot(), prefab, &why);
  engine::SceneFileError error;
  engine::Node* made = path ? engine::InstantiatePrefab(*path, scene(), nullptr, &error) : nullptr;
  if (!made)
    engine::Log::Error("<color=red>CharacterDamage:</color> " + node().Path() + ": " + field + " " + prefab + ": " +
                       (path ? error.ToString() : why));
  return made;
}

void CharacterDamage::DropWeapon() {
  engine::Node* held = gunObj.get();
  if (!held) return;
  // The held weapon is hidden even when no pickup is named or its prefab fails to load.
  held->SetActive(false);
  if (gunItem.empty()) return;
  engine::Node* gun = SpawnPrefab("gunItem", gunItem);
  if (!gun) return;
  // The hidden weapon still supplies the pose. The pickup appears 0.45 ahead of the hand, turned
  // by gunItemRotation in the weapon's own frame.
  gun->SetPositionAndRotation(held->position() + node().forward() * 0.45f,
                              held->rotation() * engine::EulerDegrees(gunItemRotation));
  gunInst = gun;
}

// Without a ragdoll the soldier keels over where it stood: its hit zones stop
// taking hits (the behaviour is disabled), the held weapon drops, and the
// corpse stays until RemoveBody takes it.
void CharacterDamage::FallDeath(engine::Node* hitBody) {
  // Set here too, although no ragdoll is involved.
  ragdollActive = true;
  DropWeapon();
  engine::Vec3 push = attackDir2;
  push.y = 0;
  // A hit from straight above, or one without a direction, has no horizontal part to normalize, so
  // the soldier tips backwards.
  if (glm::length(push) < 1e-4f) push = -node().forward();
  StartSequence(Fall(glm::normalize(push)));
  StartCorpseRemoval(RemoveBodyComponent.get());
}

engine::Sequence CharacterDamage::Fall(engine::Vec3 pushDir) {
  // Tip over about the horizontal axis across the push, over half a second.
  const engine::Vec3 axis = glm::normalize(glm::cross(engine::Vec3(0, 1, 0), pushDir));
  // Each frame turns this starting pose by the whole angle reached so far, so rounding does not
  // build up. After 0.25 s the angle is 45 degrees.
  const engine::Quat upright = node().rotation();
  constexpr float kFallTime = 0.5f;
  float t = 0;
  while (t < kFallTime) {
    co_await engine::NextFrame();
    t += engine::Time().deltaTime;
    // The cap makes the last frame end at exactly 90 degrees, however far it overshoots the half
    // second.
    const float angle = glm::radians(90.0f) * glm::min(t / kFallTime, 1.0f);
    // The tilt is multiplied from the left, which applies it about the world axis. A push along +Z
    // gives the axis +X, and the head goes down towards +Z.
    node().SetRotation(glm::angleAxis(angle, axis) * upright);
  }
}

void CharacterDamage::ReplacementDeath() {
  engine::Node* body = SpawnPrefab("deadReplacement", deadReplacement);
  if (!body) {
    FallDeath(nullptr);
    return;
  }
  body->SetPositionAndRotation(node().position(), node().rotation());
  dead = body;
  // The pose: each replacement node takes the pose of the namesake under the
  // corresponding soldier node.
  struct Copy {
    // Parents are posed before their children, because moving a parent afterwards would carry the
    // children away from their copied places. A node without a namesake keeps the prefab's pose,
    // and so does the branch below it.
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
  // A hit from the soldier's own position has no direction, so a fixed one stands in to keep
  // normalize away from a zero vector.
  const engine::Vec3 dir = glm::length(node().position() - from) > 1e-4f ? glm::normalize(node().position() - from)
                                                                          : engine::Vec3(0, 0, 1);
  if (engine::Node* chest = body->Find("Chest"))
    if (auto* rb = chest->GetComponentInChildren<engine::RigidBody>()) rb->AddForce(dir * 10.0f, engine::ForceMode::Impulse);
  // The remover has to come from the new body, since the soldier's own one is destroyed with it
  // below.
  StartCorpseRemoval(body->GetComponent<RemoveBody>());
  // With notParent set the parent goes too, along with whatever else hangs under it; a soldier
  // without a parent is destroyed alone.
  engine::Node* doomed = notParent && node().parent() ? node().parent() : &node();
  // Comes last because the pose copy and the push direction still read the soldier's nodes.
  doomed->Destroy();
}
