#include "autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "contracts/PhysicsLayers.h"
#include "contracts/WeaponInventory.h"
#include "contracts/WeaponReadout.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "contracts/PrefKeys.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/PressMode.h"
#include "player/SmoothMouseLook.h"

namespace {

constexpr float kScanSeconds = 2.5f;
constexpr double kEngageMemory = 0.6;   // keeps aiming where an enemy ducked out of view
constexpr double kSeenMemory = 25;      // a sighting worth walking to
constexpr double kHeardMemory = 15;
constexpr float kKeepAway = 9;          // metres: closer than this, back off while fighting
// Soldiers hear gunfire and see a figure up to about 30 m: beyond this an
// unalerted one is shot without the others nearby noticing.
constexpr float kStandoff = 31;
constexpr float kWithdrawFloor = 18;
constexpr float kTurnToSound = 25;  // metres: a shooter this near is turned to
constexpr int kMaxWithdrawals = 3;   // per mission: falling back is an opening move, not a habit  // nearer than this there is no time to give ground
constexpr float kZoomFrom = 14;         // metres
constexpr int kCoverHealth = 70;
constexpr int kCoverDamage = 12;        // hit points lost within kUnderFireWindow
constexpr double kUnderFireWindow = 2.5;
constexpr double kCoverRest = 2.5;      // seconds in cover without a hit before leaving
constexpr double kCoverCooldown = 5;
constexpr double kCoverLongest = 8;     // seconds: cover that takes longer is no refuge
constexpr float kEyeHeight = 0.7f;      // camera above the body's centre
constexpr uint32_t kWorldMask = PhysicsLayers::Mask({PhysicsLayers::kWorld, PhysicsLayers::kBreakable}).bits;

std::string WeaponKey(int id) { return "Select Weapon " + std::to_string(id); }

engine::Vec3 Flat(engine::Vec3 v) {
  v.y = 0;
  const float l = glm::length(v);
  return l > 1e-5f ? v / l : engine::Vec3(0, 0, 1);
}

}  // namespace

AutoplayBot::AutoplayBot(engine::Scene& scene, engine::InputSystem* input, const BotSkill& skill, uint64_t seed)
    : scene_(scene), hands_(input), skill_(skill), random_(seed), aim_(skill_, random_) {
  mission_.Attach(scene);
}

AutoplayBot::~AutoplayBot() { hands_.ReleaseAll(); }

bool AutoplayBot::FindPlayer() {
  if (body_.get() && camera_.get() && player_.get()) return true;
  engine::Node* body = scene_.FindWithTag("Player");
  engine::Node* cam = scene_.FindWithTag("MainCamera");
  if (!body || !cam) return false;
  body_ = body;
  cameraNode_ = cam;
  camera_ = cam->GetComponent<engine::Camera>();
  player_ = body->GetComponent<FPSPlayer>();
  look_ = player_.get() ? player_.get()->MouseLookComponent.get() : nullptr;
  senses_.Attach(scene_, body);
  return camera_.get() && player_.get();
}

const engine::NavMesh* AutoplayBot::Mesh() const {
  auto* nav = scene_.GetSystem<engine::NavigationSystem>();
  return nav && nav->hasMesh() ? &nav->mesh() : nullptr;
}

engine::Vec3 AutoplayBot::Feet() const {
  const engine::Node* b = body_.get();
  return b ? b->position() - engine::Vec3(0, 1, 0) : engine::Vec3(0);
}

engine::Vec3 AutoplayBot::Forward() const {
  const engine::Node* c = cameraNode_.get();
  return c ? c->forward() : engine::Vec3(0, 0, 1);
}

void AutoplayBot::Enter(BotState next, const std::string& why) {
  if (next == state_) return;
  char line[256];
  std::snprintf(line, sizeof line, "AutoplayBot: %s -> %s at %.2f s%s%s", BotStateName(state_), BotStateName(next),
                engine::Time().time, why.empty() ? "" : ": ", why.c_str());
  engine::Log::Info(line);
  state_ = next;
  stateSince_ = engine::Time().time;
  if (next == BotState::Engage) engageSince_ = stateSince_;
}

void AutoplayBot::Tick(float dt) {
  const engine::Clock& clock = engine::Time();
  if (!mission_.attached()) return;
  mission_.Read();
  if (mission_.won() || mission_.lost() || mission_.allKilled()) {
    // The mission is decided: hands off until its panel has settled.
    if (endTime_.empty()) endTime_ = mission_.timeText();
    hands_.ReleaseAll();
    if (mission_.settled())
      Enter(BotState::Done, mission_.lost() ? "mission lost" : "mission won");
    return;
  }
  if (clock.timeScale <= 0 || dt <= 0 || !FindPlayer()) return;
  const double now = clock.time;
  if (state_ == BotState::Waiting) {
    startedAt_ = now;
    scanStartYaw_ = BotAim::YawOf(Forward());
    explorer_.Reset(Feet());
    startTime_ = mission_.timeText();
    Enter(BotState::Scan, "mission started");
  }
  Perceive(now);
  TrackHealth(now);
  if (const FPSPlayer* p = player_.get()) {
    const WeaponInventory* inv = p->PlayerWeaponsComponent.get();
    const auto* held = inv ? dynamic_cast<const WeaponReadout*>(inv->WeaponInHand()) : nullptr;
    arsenal_.Observe(held, !inv || inv->switching || !held);
  }
  Enter(Decide(now), "");
  Act(now, dt);
}

void AutoplayBot::Perceive(double now) {
  if (engine::Camera* cam = camera_.get()) senses_.Look(*cam);
  senses_.Listen(cameraNode_.get() ? cameraNode_.get()->position() : Feet());

  // Keep the enemy already in the sights while it stays in view; otherwise
  // the nearest one.
  const SeenEnemy* pick = nullptr;
  const SeenEnemy* nearest = senses_.Nearest();
  for (const SeenEnemy& e : senses_.seen())
    if (e.body == target_.get()) pick = &e;
  // ...unless another is much nearer: that one is the danger.
  if (!pick || (nearest && nearest->distance < 0.6f * pick->distance)) pick = nearest;
  if (pick) {
    target_ = pick->body;
    // The head where a body hit would not kill; a weapon that kills with
    // any hit is aimed at the larger body.
    const BotWeaponInfo* w = BotArsenal::Info(arsenal_.heldId());
    aimingHead_ = skill_.aimsForHead && pick->headVisible && !(w && w->killsWithAnyHit);
    targetAim_ = aimingHead_ ? pick->head : pick->chest;
    targetDistance_ = pick->distance;
    targetSeenAt_ = now;
    lastSeen_ = {true, pick->body->position(), now};
  }
  // The nearest sound: gunfire is what gives a hidden shooter away.
  const HeardSound* loudest = nullptr;
  for (const HeardSound& h : senses_.heard())
    if (!loudest || h.distance < loudest->distance) loudest = &h;
  if (loudest) {
    lastHeard_ = {true, loudest->position, now};
    heardDistance_ = loudest->distance;
  }
}

// Hit by someone nearer than the enemy in view (or with none in view) whose
// gunfire or steps are heard close by: turn to face it.
bool AutoplayBot::ShotFromElsewhere(double now) const {
  if (now - lastHitAt_ > 1.5 || !lastHeard_.valid || now - lastHeard_.time > 1.0) return false;
  if (heardDistance_ > kTurnToSound) return false;
  const bool inSight = now - targetSeenAt_ <= kEngageMemory && target_.get();
  return !inSight || heardDistance_ + 5 < targetDistance_;
}

void AutoplayBot::TrackHealth(double now) {
  if (auto h = mission_.health()) {
    if (*h < health_) {
      lastHitAt_ = now;
      // A hit from somewhere: the shooter is most likely the one in view,
      // else the last one seen or heard.
      if (now - targetSeenAt_ < 1.0) threat_ = target_.get() ? target_.get()->position() : threat_;
      else if (lastHeard_.valid) threat_ = lastHeard_.position;
      else if (lastSeen_.valid) threat_ = lastSeen_.position;
    }
    health_ = *h;
  }
  healthHistory_.emplace_back(now, health_);
  while (!healthHistory_.empty() && now - healthHistory_.front().first > kUnderFireWindow) healthHistory_.pop_front();
}

bool AutoplayBot::TakenFireRecently(double now) const {
  if (healthHistory_.empty()) return false;
  return healthHistory_.front().second - health_ >= kCoverDamage && now - lastHitAt_ < 1.0;
}

BotState AutoplayBot::Decide(double now) {
  const bool inSight = now - targetSeenAt_ <= kEngageMemory && target_.get();
  const SeenEnemy* nearest = senses_.Nearest();
  // Hurt and being hit: out of the line of fire, unless an enemy is so close
  // that turning away would only offer it the back.
  if (state_ == BotState::TakeCover) {
    const bool atSpot = coverSpotValid_ && !legs_.active();
    if (atSpot && coverArrivedAt_ < 0) coverArrivedAt_ = now;
    const bool rested = atSpot && now - lastHitAt_ > kCoverRest;
    // Hit at the spot, or an enemy in view from it: the spot is no cover.
    const bool exposed = atSpot && (lastHitAt_ > coverArrivedAt_ || nearest);
    const bool closeEnemy = nearest && nearest->distance < kKeepAway;
    const bool tooLong = now - stateSince_ > kCoverLongest;
    if (!closeEnemy && !rested && !exposed && !tooLong && coverSpotValid_) return BotState::TakeCover;
    coverArrivedAt_ = -1;
    coverEndedAt_ = now;
    coverSpotValid_ = false;
  } else if (health_ < kCoverHealth && TakenFireRecently(now) && now - coverEndedAt_ > kCoverCooldown &&
             !(nearest && nearest->distance < kKeepAway) && PickCover(now)) {
    return BotState::TakeCover;
  }
  if (ShotFromElsewhere(now)) {
    facingSound_ = true;
    return BotState::Investigate;
  }
  facingSound_ = false;
  const bool unnoticed = now - lastHitAt_ > 4;
  if (state_ == BotState::Withdraw) {
    if (unnoticed && legs_.active()) return BotState::Withdraw;
    legs_.Stop();
  } else if (unnoticed && withdrawals_ < kMaxWithdrawals && CloseCrowd() >= 2 && PickWithdrawal(now)) {
    ++withdrawals_;
    return BotState::Withdraw;
  }
  if (inSight) return BotState::Engage;
  if (state_ == BotState::Reload && now - stateSince_ < 4 && arsenal_.HeldCanReload()) return BotState::Reload;
  if (arsenal_.HeldNeedsReload(0.5f) && !arsenal_.switching()) return BotState::Reload;
  const bool seenFresh = lastSeen_.valid && now - lastSeen_.time < kSeenMemory;
  const bool heardFresh = lastHeard_.valid && now - lastHeard_.time < kHeardMemory;
  if (seenFresh || heardFresh) return BotState::Investigate;
  if (state_ == BotState::Scan && now - startedAt_ < kScanSeconds) return BotState::Scan;
  return BotState::Explore;
}

void AutoplayBot::Act(double now, float dt) {
  if (state_ != BotState::Engage) {
    WantZoom(false, engine::Time().time);
    aim_.Forget();
  }
  switch (state_) {
    case BotState::Scan: DoScan(now, dt); break;
    case BotState::Explore: DoExplore(now, dt); break;
    case BotState::Investigate: DoInvestigate(now, dt); break;
    case BotState::Engage: DoEngage(now, dt); break;
    case BotState::TakeCover: DoCover(now, dt); break;
    case BotState::Withdraw: DoWithdraw(now, dt); break;
    case BotState::Reload: DoReload(now, dt); break;
    case BotState::Waiting:
    case BotState::Done: hands_.ReleaseAll(); break;
  }
}

void AutoplayBot::Turn(const BotAim::Turn& t) {
  // The look axes turn the view by the mouse-look sensitivity in degrees
  // per unit (lower while aiming down the sights), times the player's own
  // mouse speed and the time scale; the player's inverted look flips the
  // vertical, as the bot's hand knows it.
  const SmoothMouseLook* look = look_.get();
  const float perUnit = (look ? look->sensitivityAmt : 4.0f) * std::max(engine::Time().timeScale, 0.05f) *
                        PrefKeys::MouseSensitivity.Get();
  const float pitch = PrefKeys::InvertLook.Is(PrefKeys::kOn) ? -t.pitchDeg : t.pitchDeg;
  hands_.Look(t.yawDeg, pitch, perUnit);
}

// The sights and the run by the player's press modes: a press held while the
// state is wanted (never shorter than a tap, which would toggle), or, with
// toggling only, one tap whenever the state differs from the wish.
void AutoplayBot::Want(const std::string& button, bool on, bool now, std::string_view mode, double t) {
  if (PressModeNamed(mode) != PressMode::Toggle) {
    hands_.Set(button, on, TapLimit(PressModeNamed(mode)) + 0.1f);
    return;
  }
  hands_.Set(button, false);
  double& last = button == "Zoom" ? lastZoomTap_ : lastSprintTap_;
  if (on != now && t - last > 0.5) {
    hands_.Tap(button);
    last = t;
  }
}

void AutoplayBot::WantZoom(bool on, double t) {
  const FPSPlayer* p = player_.get();
  Want("Zoom", on, p && p->zoomed, PrefKeys::AimMode.Get(), t);
}

void AutoplayBot::WantSprint(bool on, double t) {
  const FPSPlayer* p = player_.get();
  const FPSRigidBodyWalker* w = p ? p->FPSWalkerComponent.get() : nullptr;
  Want("Sprint", on, w && w->sprintActive, PrefKeys::SprintMode.Get(), t);
}

void AutoplayBot::StandStill() {
  hands_.Set("Forward", false);
  hands_.Set("Back", false);
  hands_.Set("Left", false);
  hands_.Set("Right", false);
  WantSprint(false, engine::Time().time);
}

void AutoplayBot::Walk(const engine::Vec3& direction, float dt, bool sprint) {
  if (glm::length(direction) < 1e-4f) {
    StandStill();
    Turn(aim_.LookAlong(Forward(), Flat(Forward()), dt));
    return;
  }
  Turn(aim_.LookAlong(Forward(), direction, dt));
  // Walk once roughly facing the way; a wide turn is made on the spot.
  const float off = std::fabs(BotAim::WrapDeg(BotAim::YawOf(direction) - BotAim::YawOf(Forward())));
  hands_.Set("Forward", off < 50);
  hands_.Set("Back", false);
  hands_.Set("Left", false);
  hands_.Set("Right", false);
  WantSprint(sprint && off < 20, engine::Time().time);
  explorer_.Visit(Feet());
}

void AutoplayBot::DoScan(double now, float dt) {
  StandStill();
  const float t = float(now - startedAt_) / kScanSeconds;
  const float yaw = glm::radians(scanStartYaw_ + 360.0f * std::min(t, 1.0f));
  Turn(aim_.LookAlong(Forward(), engine::Vec3(std::sin(yaw), 0, std::cos(yaw)), dt));
  KeepWeaponFor(0, now);
}

void AutoplayBot::DoExplore(double now, float dt) {
  const engine::NavMesh* mesh = Mesh();
  KeepWeaponFor(0, now);
  if (!mesh) {
    // Without a mesh: walk ahead and turn away from walls.
    Walk(Flat(Forward()), dt, false);
    return;
  }
  if (!legs_.active() && now >= nextExploreAt_) {
    engine::Vec3 goal;
    if (legs_.stuck()) explorer_.GiveUp(legs_.goal());
    while (explorer_.Next(*mesh, Feet(), Forward(), &goal)) {
      if (legs_.GoTo(*mesh, Feet(), goal, now)) break;
      explorer_.GiveUp(goal);
    }
    nextExploreAt_ = now + 0.5;
  }
  Walk(legs_.Steer(*mesh, Feet(), now), dt, false);
}

void AutoplayBot::DoInvestigate(double now, float dt) {
  if (facingSound_) {
    // Stand and turn toward the shooter heard close by.
    StandStill();
    legs_.Stop();
    const engine::Node* cam = cameraNode_.get();
    const engine::Vec3 eye = cam ? cam->position() : Feet();
    const engine::Vec3 to = lastHeard_.position + engine::Vec3(0, 1.4f, 0) - eye;
    Turn(aim_.LookAlong(Forward(), Flat(to), dt, BotAim::PitchOf(to)));
    return;
  }
  const bool seenFresh = lastSeen_.valid && now - lastSeen_.time < kSeenMemory;
  const Known& k = seenFresh && (!lastHeard_.valid || lastSeen_.time >= lastHeard_.time) ? lastSeen_ : lastHeard_;
  const engine::NavMesh* mesh = Mesh();
  KeepWeaponFor(glm::distance(Feet(), k.position), now);
  if (!mesh) {
    Walk(Flat(k.position - Feet()), dt, false);
    return;
  }
  if (!legs_.active() || glm::distance(legs_.goal(), k.position) > 3) {
    if (!legs_.GoTo(*mesh, Feet(), k.position, now)) {
      // Unreachable: look that way and let it go.
      lastSeen_.valid = lastHeard_.valid = false;
      return;
    }
  }
  const engine::Vec3 dir = legs_.Steer(*mesh, Feet(), now);
  if (legs_.arrived() || legs_.stuck()) {
    // Nothing there any more.
    if (&k == &lastSeen_) lastSeen_.valid = false;
    else lastHeard_.valid = false;
  }
  Walk(dir, dt, glm::distance(Feet(), k.position) > 25);
}

bool AutoplayBot::Walkable(const engine::Vec3& direction, float metres) const {
  const engine::NavMesh* mesh = Mesh();
  if (!mesh) return true;
  const engine::Vec3 feet = Feet();
  return !mesh->Raycast(feet, feet + direction * metres).hit;
}

// Backs away from the enemy in view, sideways when the way back is blocked;
// returns false when there is no way to give ground.
bool AutoplayBot::GiveGround() {
  const engine::Vec3 ahead = Flat(Forward());
  const engine::Vec3 right(ahead.z, 0, -ahead.x);
  hands_.Set("Forward", false);
  WantSprint(false, engine::Time().time);
  if (Walkable(-ahead, 2.5f)) {
    hands_.Set("Back", true);
    hands_.Set("Left", false);
    hands_.Set("Right", false);
    return true;
  }
  hands_.Set("Back", false);
  const bool rightFree = Walkable(right, 2.5f);
  const bool leftFree = !rightFree && Walkable(-right, 2.5f);
  hands_.Set("Right", rightFree);
  hands_.Set("Left", leftFree);
  return rightFree || leftFree;
}

void AutoplayBot::DoEngage(double now, float dt) {
  legs_.Stop();
  WantSprint(false, engine::Time().time);
  // An enemy that has not noticed the bot is shot from beyond the distance
  // at which soldiers hear a shot or see a figure; one that is closer is
  // left alone while the bot gives ground, unless it is already shooting.
  // One walking toward the bot is coming for it, and is fought.
  if (target_.get() != closingTarget_.get() || now - closingSince_ > 1.5) {
    closingTarget_ = target_;
    closingFrom_ = targetDistance_;
    closingSince_ = now;
  }
  const bool closing = closingFrom_ - targetDistance_ > 1.5f;
  const bool fighting = now - lastHitAt_ < 4 || closing || targetDistance_ < kWithdrawFloor;
  const bool tooClose = targetDistance_ < (fighting ? kKeepAway : kStandoff);
  withdrawing_ = tooClose && !fighting && GiveGround();
  if (!withdrawing_) {
    if (targetDistance_ < kKeepAway) {
      GiveGround();
    } else {
      hands_.Set("Back", false);
      hands_.Set("Left", false);
      hands_.Set("Right", false);
    }
    hands_.Set("Forward", false);
  }
  KeepWeaponFor(targetDistance_, now);

  const engine::Node* cam = cameraNode_.get();
  if (!cam) return;
  const bool visibleNow = now - targetSeenAt_ < 1e-6;
  Turn(aim_.AimAt(cam->position(), Forward(), targetAim_, target_.get(), now, dt));

  if (arsenal_.switching()) return;
  const bool zoom = arsenal_.HeldCanZoom() && targetDistance_ > kZoomFrom && aim_.trackingErrorDeg() < 6;
  WantZoom(zoom, now);
  if (arsenal_.HeldIsEmpty()) return;
  if (arsenal_.HeldNeedsReload(0.0f)) {
    if (now - lastReloadAt_ > 1.0) {
      hands_.Tap("Reload");
      lastReloadAt_ = now;
    }
    return;
  }
  // Fire when the crosshair rests within the aimed part's size.
  // A hand that has waited long for a perfect moment takes a slightly
  // worse one: the allowance grows while steady without a shot.
  const float radius = aimingHead_ ? 0.1f : 0.18f;
  const double waited = now - std::max(nextShotAt_, engageSince_);
  const float patience = 1 + std::clamp(float(waited) - 0.5f, 0.0f, 2.0f);
  const float tolerance =
      patience * std::max(0.12f, glm::degrees(std::atan2(radius, std::max(targetDistance_, 0.5f))));
  // The gun follows the view with a lag (free aim and sway): the shot goes
  // where the gun points, which the player sees, not where the camera does.
  bool gunOnTarget = true;
  if (const WeaponReadout* w = arsenal_.held()) {
    const engine::Vec3 to = targetAim_ - w->origin;
    const float len = glm::length(to);
    const float dot = len > 1e-4f ? glm::dot(glm::normalize(w->weaponLookDirection), to / len) : 1.0f;
    gunOnTarget = glm::degrees(std::acos(std::clamp(dot, -1.0f, 1.0f))) <= tolerance;
  }
  if (visibleNow && !withdrawing_ && now >= nextShotAt_ && gunOnTarget && aim_.Steady(tolerance)) {
    hands_.Tap("Fire");
    nextShotAt_ = now + arsenal_.HeldFireInterval() + 1.5 / 60.0 + random_.Range(0.0f, 0.08f);
  }
}

bool AutoplayBot::PickCover(double now) {
  const engine::NavMesh* mesh = Mesh();
  if (!mesh) return false;
  const engine::Vec3 feet = Feet();
  const engine::Vec3 shooterEye = threat_ + engine::Vec3(0, 0.6f, 0);
  float best = 1e30f;
  engine::NavPath path;
  // Spots around the bot from which the shooter's eye cannot see the bot's
  // head, nearest by path.
  for (float r : {4.0f, 7.0f, 11.0f}) {
    for (int k = 0; k < 12; ++k) {
      const float a = glm::radians(30.0f * float(k));
      const engine::Vec3 c = feet + engine::Vec3(std::sin(a) * r, 0, std::cos(a) * r);
      auto s = mesh->SamplePosition(c, 2.0f);
      if (!s) continue;
      const engine::Vec3 head = s->position + engine::Vec3(0, 1 + kEyeHeight, 0);
      if (!engine::Physics::Linecast(shooterEye, head, kWorldMask, engine::QueryTriggers::Ignore)) continue;
      if (mesh->FindPath(feet, s->position, path) != engine::NavPathStatus::Complete) continue;
      const float len = path.Length();
      if (len < best && len < 3 * r) {
        best = len;
        coverSpot_ = s->position;
      }
    }
    if (best < 1e29f) break;
  }
  if (best >= 1e29f) return false;
  coverSpotValid_ = legs_.GoTo(*mesh, feet, coverSpot_, now);
  return coverSpotValid_;
}

int AutoplayBot::CloseCrowd() const {
  int n = 0;
  for (const SeenEnemy& e : senses_.seen()) n += e.distance < kStandoff ? 1 : 0;
  return n;
}

// A spot farther from every enemy in view, roughly away from them, that a
// path reaches without passing them.
bool AutoplayBot::PickWithdrawal(double now) {
  const engine::NavMesh* mesh = Mesh();
  if (!mesh || senses_.seen().empty()) return false;
  const engine::Vec3 feet = Feet();
  engine::Vec3 centre(0);
  for (const SeenEnemy& e : senses_.seen()) centre += e.body->position();
  centre /= float(senses_.seen().size());
  const float away = BotAim::YawOf(Flat(feet - centre));
  float best = -1;
  engine::Vec3 spot(0);
  engine::NavPath path;
  for (float r : {22.0f, 15.0f}) {
    for (float off : {0.0f, 30.0f, -30.0f, 60.0f, -60.0f}) {
      const float a = glm::radians(away + off);
      auto s = mesh->SamplePosition(feet + engine::Vec3(std::sin(a), 0, std::cos(a)) * r, 3.0f);
      if (!s || mesh->FindPath(feet, s->position, path) != engine::NavPathStatus::Complete) continue;
      if (path.Length() > 1.6f * r) continue;
      float nearest = 1e30f;
      for (const SeenEnemy& e : senses_.seen()) nearest = std::min(nearest, glm::distance(s->position, e.body->position()));
      if (nearest > best) {
        best = nearest;
        spot = s->position;
      }
    }
  }
  if (best < 0) return false;
  return legs_.GoTo(*mesh, feet, spot, now);
}

void AutoplayBot::DoWithdraw(double now, float dt) {
  WantZoom(false, engine::Time().time);
  const engine::NavMesh* mesh = Mesh();
  if (!mesh) return;
  Walk(legs_.Steer(*mesh, Feet(), now), dt, true);
}

void AutoplayBot::DoCover(double now, float dt) {
  WantZoom(false, engine::Time().time);
  const engine::NavMesh* mesh = Mesh();
  if (mesh && legs_.active()) {
    Walk(legs_.Steer(*mesh, Feet(), now), dt, true);
    return;
  }
  // In cover: face where the fire came from, ready for whoever comes round,
  // and fill the magazine.
  StandStill();
  Turn(aim_.LookAlong(Forward(), Flat(threat_ - Feet()), dt));
  if (arsenal_.HeldCanReload() && now - lastReloadAt_ > 2.5) {
    hands_.Tap("Reload");
    lastReloadAt_ = now;
  }
}

void AutoplayBot::DoReload(double now, float dt) {
  StandStill();
  Turn(aim_.LookAlong(Forward(), Flat(Forward()), dt));
  if (now - lastReloadAt_ > 2.5 && arsenal_.HeldCanReload()) {
    hands_.Tap("Reload");
    lastReloadAt_ = now;
  }
}

void AutoplayBot::SelectWeapon(int id, double now) {
  if (id <= 0 || id == arsenal_.heldId() || arsenal_.switching() || now - lastSwitchAt_ < 1.5) return;
  hands_.Tap(WeaponKey(id));
  lastSwitchAt_ = now;
}

void AutoplayBot::KeepWeaponFor(float distance, double now) {
  const int want = arsenal_.Choose(distance);
  if (want == 0 || want == arsenal_.heldId()) return;
  // Mid-fight a switch costs a second without shooting: only for an empty
  // weapon, or one plainly wrong for the distance.
  if (distance > 0 && arsenal_.heldId() != 0 && !arsenal_.HeldIsEmpty()) {
    const BotWeaponInfo* held = BotArsenal::Info(arsenal_.heldId());
    if (held && distance >= held->bestFrom && distance <= held->bestTo) return;
  }
  SelectWeapon(want, now);
}

std::string AutoplayBot::Describe() const {
  std::string s = BotStateName(state_);
  if (const BotWeaponInfo* w = BotArsenal::Info(arsenal_.heldId())) s += std::string(" ") + std::string(w->name);
  s += " health " + std::to_string(health_);
  if (target_.get() && state_ == BotState::Engage) {
    char d[32];
    std::snprintf(d, sizeof d, " target %.0fm %s err %.2f", targetDistance_, aimingHead_ ? "head" : "body", aim_.trackingErrorDeg());
    s += d;
  }
  return s;
}
