// AI: the sight and hearing test.
#include <cmath>

#include <glm/geometric.hpp>

#include "contracts/PlayerPresence.h"
#include "enemies/AI.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace {

// A hit on a child node, such as a limb, counts as a hit on its owner. A null on either side never
// matches.
bool Belongs(const engine::Node* hit, const engine::Node* owner) {
  return hit && owner && (hit == owner || hit->IsDescendantOf(owner));
}

}  // namespace

// Returns true only when the shot is newly noticed; heardPlayer then blocks repeats while it stays
// set. The caller must have checked that the player exists.
bool AI::HearPlayer(const engine::Vec3& eye, float chestDistance) {
  contracts::PlayerPresence* p = player();
  if (heardPlayer || huntPlayer) return false;
  const float t = now();
  engine::Node* t0 = target.get();
  // A soldier already occupied with another soldier does not switch to the player on sound alone.
  const bool targetFree = !t0 || IsPlayerOrLean(t0);
  const bool gunfire = !p->lastShotSilenced && t - p->lastShotTime < 2.0f;
  if (!(t > p->dropTime() + 2.5f && chestDistance < listenRange && targetFree && gunfire)) return false;
  // The lean object stays the target and is aimed at directly, hence eye height 0.
  if (t0 && t0 == p->leanObject()) {
    targetEyeHeight = 0;
    pursueTarget = true;
  } else {
    target = p->body();
    TargetAIComponent = nullptr;
    targetEyeHeight = PlayerEyeHeight();
  }
  heardPlayer = true;
  timeout = t + kHuntTime;
  return true;
}

// Swaps the target between the player's body and the lean object. At a distance of exactly 2 or a
// lean of exactly 0.1 neither rule applies, so the target stays as it is.
void AI::ApplyLeanRules(float chestDistance) {
  contracts::PlayerPresence* p = player();
  const float lean = std::fabs(p->leanAmount());
  engine::Node* lean0 = p->leanObject();
  const bool alerted = now() < attackedTime + kHurtRangeTime || heardPlayer;
  if (chestDistance > 2 && lean > 0.1f && target.get() == p->body() && alerted && lean0) {
    target = lean0;
    targetEyeHeight = 0;
  }
  if ((chestDistance < 2 || lean < 0.1f) && lean0 && target.get() == lean0) {
    target = p->body();
    targetEyeHeight = PlayerEyeHeight();
  }
}

// Relies on targetDirection, which CanSeeTarget must have updated first. A recent hurt, a heard
// shot, a hunt, a running timeout or a sprinting player each removes the blind spot.
bool AI::InBlindSpot() const {
  contracts::PlayerPresence* p = player();
  const float t = now();
  if (huntPlayer || !(t > timeout) || !(t > attackedTime + kHurtRangeTime) || heardPlayer) return false;
  if (!IsPlayerOrLean(target.get()) || (p && p->sprinting())) return false;
  return glm::dot(targetDirection, node().forward()) < kBlindSpotDot;
}

// Depends on hits being ordered nearest first, because the first hit that is not the soldier
// itself decides. No hit at all leaves sightBlocked false, so the target counts as seen.
void AI::ExamineSightHits() {
  engine::Node* t = target.get();
  for (const engine::RaycastHit& h : hits) {
    if (Belongs(h.node, &node())) continue;
    if (Belongs(h.node, t)) {
      attackHit = h;
      return;
    }
    sightBlocked = true;
    return;
  }
}

void AI::CanSeeTarget() {
  const float t = now();
  if (t < spawnTime + 1) return;
  engine::Node* tgt = target.get();
  AI* other = TargetAIComponent.get();
  // A dead soldier's behaviour is disabled by CharacterDamage::StopSoldier, so this is where
  // others let go of it.
  if ((TargetAIComponent && (!other || !other->enabled())) || (tgt && !tgt->activeInHierarchy())) {
    TargetAIComponent = nullptr;
    target = nullptr;
    targetVisible = false;
    heardTarget = false;
    return;
  }
  const engine::Vec3 eye = eyePoint();
  contracts::PlayerPresence* p = player();
  // Faction 1 looks for the player only once playerAttacked is set, which DamageReaction does.
  if (p && p->bodyReady() && p->body() && (factionNum != 1 || playerAttacked)) {
    const engine::Vec3 chest = p->body()->position() + upVec * PlayerEyeHeight();
    const float d = glm::distance(eye, chest);
    if (HearPlayer(eye, d)) return;
    if (huntPlayer) {
      target = p->body();
      targetEyeHeight = PlayerEyeHeight();
    }
    if (d < attackRangeAmt) ApplyLeanRules(d);
  }
  if (!TargetIsValid()) {
    targetVisible = false;
    return;
  }
  // Read again because hearing, hunting and the lean rules above may have replaced the target.
  tgt = target.get();
  targetPos = tgt->position() + tgt->up() * targetEyeHeight;
  const engine::Vec3 toTarget = targetPos - eye;
  targetDistance = glm::length(toTarget);
  // The fallback avoids dividing by zero when the eye and the target point coincide.
  targetDirection = targetDistance > 1e-6f ? toTarget / targetDistance : node().forward();
  if (targetDistance > attackRangeAmt) {
    targetVisible = false;
    sightBlocked = true;
    return;
  }
  engine::Physics::RaycastAll(eye, targetDirection, targetDistance, hits, searchMask.bits,
                              engine::QueryTriggers::Ignore);
  // Must be cleared before the tests below, which only ever set it.
  sightBlocked = false;
  if (InBlindSpot()) {
    sightBlocked = true;
    // CharacterDamage::ApplyDamage reads this flag to recognise a backstab.
    playerIsBehind = true;
    targetVisible = false;
    return;
  }
  playerIsBehind = false;
  ExamineSightHits();
  if (!sightBlocked) {
    targetVisible = true;
    pursueTarget = p && tgt == p->leanObject();
    return;
  }
  AI* npc = TargetAIComponent.get();
  // Out of sight, another soldier is still noticed while its attackTime lies ahead and it is
  // within listenRange.
  if (npc && !huntPlayer && t < npc->attackTime && glm::distance(node().position(), npc->node().position()) < listenRange) {
    heardTarget = true;
    timeout = t + kHuntTime;
  }
  targetVisible = false;
}
