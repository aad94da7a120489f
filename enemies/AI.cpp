/*
 * Brings a soldier to life and runs its behaviour loops. Start, or a later OnEnable, leads to
 * SpawnNPC, which stops all running sequences and starts one of AttackTarget, Patrol or
 * StandWatch. The two calm loops share PerceptionStep and await AttackTarget, which awaits Shoot;
 * each then restores its own state name, since the awaited sequence has changed it. They
 * communicate through members: `target`, the heard flags and `timeout` decide whether a fight goes
 * on, `attackTime` holds back movement after a shot, and `attackFinished` keeps shots from
 * overlapping.
 */
#include "enemies/AI.h"

#include <cstdio>

#include <glm/geometric.hpp>

#include "contracts/PlayerPresence.h"
#include "enemies/CharacterDamage.h"
#include "enemies/LocationDamage.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "enemies/WaypointGroup.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"

LONGSHOT_COMPONENT(AI);

bool AI::logTransitions = false;

// Settings and run-time state go through the same table, by name. Members left out, such as
// `stateTime` or `commandedTime`, cannot be reached through the visitor.
void AI::Reflect(engine::FieldVisitor& v) {
  v.Field("factionNum", factionNum);
  v.Field("huntPlayer", huntPlayer);
  v.Field("standWatch", standWatch);
  v.Field("waypointGroup", waypointGroup);
  v.Field("firstWaypoint", firstWaypoint);
  v.Field("patrolOnce", patrolOnce);
  v.Field("walkOnPatrol", walkOnPatrol);
  v.Field("pickNextDestDist", pickNextDestDist);
  v.Field("runSpeed", runSpeed);
  v.Field("walkSpeed", walkSpeed);
  v.Field("randomSpawnChance", randomSpawnChance);
  v.Field("eyeHeight", eyeHeight);
  v.Field("shootRange", shootRange);
  v.Field("attackRange", attackRange);
  v.Field("listenRange", listenRange);
  v.Field("sneakRangeMod", sneakRangeMod);
  v.Field("shootAngle", shootAngle);
  v.Field("delayShootTime", delayShootTime);
  v.Field("shotDuration", shotDuration);
  v.Field("tauntSnds", tauntSnds);
  v.Field("alertSnds", alertSnds);
  v.Field("tauntDelay", tauntDelay);
  v.Field("tauntChance", tauntChance);
  v.Field("tauntVol", tauntVol);
  v.Field("alertVol", alertVol);
  v.Field("cancelAttackTaunt", cancelAttackTaunt);
  v.Field("vocalVol", vocalVol);
  v.Field("footStepVol", footStepVol);
  v.Field("ignoreFriendlyFire", ignoreFriendlyFire);
  v.Field("spawned", spawned);
  v.Field("followOnUse", followOnUse);
  v.Field("leadPlayer", leadPlayer);
  v.Field("stayFx1", stayFx1);
  v.Field("stayFx2", stayFx2);
  v.Field("followFx1", followFx1);
  v.Field("followFx2", followFx2);
  v.Field("moveToFx1", moveToFx1);
  v.Field("moveToFx2", moveToFx2);
  v.Field("jokeFx", jokeFx);
  v.Field("jokeFx2", jokeFx2);
  v.Field("jokeActivate", jokeActivate);
  v.Field("objectWithAnims", objectWithAnims);
  v.Field("idleYaw", idleYaw);
  v.Field("movingYaw", movingYaw);
  v.Field("footSteps", footSteps);
  v.Field("walkStepTime", walkStepTime);
  v.Field("runStepTime", runStepTime);
  // Run-time state, readable on the console.
  v.Enum("state", state, AIStateNames());
  v.Field("target", target);
  v.Field("targetEyeHeight", targetEyeHeight);
  v.Field("lastVisibleTargetPosition", lastVisibleTargetPosition);
  v.Field("targetDistance", targetDistance);
  v.Field("targetVisible", targetVisible);
  v.Field("sightBlocked", sightBlocked);
  v.Field("playerIsBehind", playerIsBehind);
  v.Field("pursueTarget", pursueTarget);
  v.Field("heardPlayer", heardPlayer);
  v.Field("heardTarget", heardTarget);
  v.Field("timeout", timeout);
  v.Field("attackRangeAmt", attackRangeAmt);
  v.Field("attackedTime", attackedTime);
  v.Field("playerAttacked", playerAttacked);
  v.Field("damaged", damaged);
  v.Field("attackTime", attackTime);
  v.Field("attackFinished", attackFinished);
  v.Field("turning", turning);
  v.Field("speedAmt", speedAmt);
  v.Field("stepInterval", stepInterval);
  v.Field("startPosition", startPosition);
  v.Field("curWayPoint", curWayPoint);
  v.Field("countBackwards", countBackwards);
  v.Field("followPlayer", followPlayer);
  v.Field("orderedMove", orderedMove);
  v.Field("spawnTime", spawnTime);
  v.Field("animState", animState);
  v.Field("attackTriggers", attackTriggers);
}

float AI::now() const { return float(engine::Time().time); }

engine::Vec3 AI::eyePoint() const { return node().position() + upVec * eyeHeight; }

contracts::PlayerPresence* AI::player() const { return player_.get(); }

engine::Node* AI::playerNode() const {
  contracts::PlayerPresence* p = player_.get();
  return p ? p->body() : nullptr;
}

WaypointGroup* AI::route() const {
  engine::Node* n = waypointGroup.get();
  return n ? n->GetComponent<WaypointGroup>() : nullptr;
}

// A quarter of the capsule's height, measured from the body's position: a 2 m capsule gives 0.5.
// The same 2 m stands in while there is no player.
float AI::PlayerEyeHeight() const {
  contracts::PlayerPresence* p = player_.get();
  return 0.25f * (p ? p->capsuleHeight() : 2.0f);
}

bool AI::IsPlayerOrLean(const engine::Node* n) const {
  contracts::PlayerPresence* p = player_.get();
  return n && p && (n == p->body() || n == p->leanObject());
}

// The player has no AI component, so it is accepted before `TargetAIComponent` is looked at; for
// other targets a disabled AI counts as gone.
bool AI::TargetIsValid() const {
  engine::Node* t = target.get();
  if (!t) return false;
  if (IsPlayerOrLean(t)) return true;
  AI* other = TargetAIComponent.get();
  return other && other->enabled();
}

void AI::EnterState(AIState next) {
  // Entering the current state again changes nothing, so `stateTime` keeps the moment the state
  // first began.
  if (next == state) return;
  if (logTransitions) {
    // snprintf cuts the line at 255 characters, so a very deep node path shortens the message
    // rather than overrunning the buffer.
    char line[256];
    std::snprintf(line, sizeof line, "AI: %s %s -> %s at %.2f", node().Path().c_str(), AIStateName(state),
                  AIStateName(next), double(now()));
    engine::Log::Info(line);
  }
  state = next;
  stateTime = now();
}

void AI::SetAnimState(int value) { animState = value; }

void AI::Awake() {
  AddSoundSources();
  OnMessage("CommandNPC", [this](const engine::MessageArg&) { CommandNPC(); });
}

bool AI::Alive() const {
  // `damage_` is filled on activation; the lookup on the node answers for a soldier that is asked
  // before then. Without a CharacterDamage the soldier counts as not alive.
  const CharacterDamage* character = damage_.get() ? damage_.get() : node().GetComponent<CharacterDamage>();
  return character && character->hitPoints > 0;
}

// Steps and voice get a source each, so a footstep does not replace the clip of a line being
// spoken.
void AI::AddSoundSources() {
  auto make = [this](float volume) {
    auto* s = node().AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 1;
    s->pitch = 1;
    s->rolloffMode = engine::AudioRolloff::Linear;
    s->minDistance = 1;
    s->maxDistance = 10;
    s->volume = volume;
    return s;
  };
  footstepsFx_ = make(footStepVol);
  vocalFx_ = make(vocalVol);
}

void AI::TakeReferences() {
  player_ = contracts::PlayerPresence::Find(scene());
  attack_ = node().GetComponent<NPCAttack>();
  damage_ = node().GetComponent<CharacterDamage>();
  agent_ = node().GetComponent<engine::NavAgent>();
  // This runs on each activation, so the list is rebuilt instead of growing with repeated entries.
  colliders_.clear();
  std::vector<engine::Collider*> found;
  node().GetComponentsInChildren(found, true);
  for (engine::Collider* c : found) colliders_.emplace_back(c);
  hits.reserve(16);
}

void AI::OnEnable() {
  TakeReferences();
  upVec = {0, 1, 0};
  startPosition = node().position();
  timeout = 0;
  // Far enough in the past that the widened range is off even at game time 0: -16 + 6 is still
  // below 0.
  attackedTime = -16;
  collisionState = false;
  if (!jokeFx.empty()) jokePlaying = -2 * 2.0f;  // twice a joke line's length, so the first can play at once
  // Voice lines overwrite the volume of their source, so a reactivated soldier goes back to its
  // configured levels.
  if (footstepsFx_) footstepsFx_->volume = footStepVol;
  if (vocalFx_) vocalFx_->volume = vocalVol;
  if (!objectWithAnims) objectWithAnims = &node();
  if (engine::NavAgent* a = agent_.get()) {
    a->speed = runSpeed;
    a->acceleration = 60;
  }
  attackRangeAmt = attackRange;
  SetAnimState(0);
  // The first activation spawns from Start, after the registry is known and
  // the scene's navigation mesh exists.
  if (firstStarted_ && !spawned) SpawnNPC();
}

void AI::Start() {
  firstStarted_ = true;
  // The draw decides once whether this soldier exists at all: with a chance of 0.3, a draw of 0.5
  // destroys the node. This comes before registration, so a soldier that is not kept never enters
  // the registry from here.
  if (engine::WorldRandom().Value() > randomSpawnChance) {
    node().Destroy();
    return;
  }
  registry_ = NPCRegistry::Find(scene());
  if (NPCRegistry* r = registry_.get()) r->RegisterNPC(*this);
  PreloadSounds();
  // With `spawned` set, neither Start nor OnEnable begins the behaviour; SpawnNPC then has to be
  // called from elsewhere.
  if (!spawned) SpawnNPC();
}

// Every clip this soldier may play is made ready when it first appears:
// a voice line or shot made on its first use costs its synthesis (and its
// allocations) in the middle of a fight.
void AI::PreloadSounds() {
  engine::ClipLibrary& clips = engine::TheClipLibrary();
  auto get = [&](const std::string& name) {
    if (!name.empty()) clips.Get(name);
  };
  for (const auto* list : {&tauntSnds, &alertSnds, &footSteps})
    for (const std::string& name : *list) get(name);
  for (const std::string* name : {&stayFx1, &stayFx2, &followFx1, &followFx2, &moveToFx1, &moveToFx2, &jokeFx, &jokeFx2})
    get(*name);
  if (NPCAttack* a = attack_.get()) get(a->firesnd);
  if (CharacterDamage* d = damage_.get()) get(d->dieSound);
  std::vector<LocationDamage*> zones;
  node().GetComponentsInChildren(zones, true);
  for (LocationDamage* zone : zones) get(zone->headShot);
}

void AI::OnDisable() {
  turning = false;
  // Dead survives the deactivation; the other states fall back to Inactive.
  if (state != AIState::Dead) EnterState(AIState::Inactive);
}

// The old target may now be a friend. Clearing it makes a running AttackTarget end at its next
// AttackEngagementOver test, and the calm loop searches again with the new faction.
void AI::ChangeFaction(int factionChange) {
  factionNum = factionChange;
  target = nullptr;
}

// `animInit` shortens the wait of the loops to one frame. The first call sets it, so the first
// pass of a fight is followed at once by another; the second call clears it and the 0.3 s rhythm
// begins.
void AI::InitializeAnim() {
  if (!animInitialized) {
    animInit = true;
    animInitialized = true;
  } else {
    animInit = false;
  }
}

void AI::SpawnNPC() {
  // Must come before any StartSequence below: SpawnNPC is also called to restart a living soldier,
  // and a surviving loop would run beside the new one.
  StopAllSequences();
  turnSeq_ = {};
  turning = false;
  // A Shoot stopped halfway never reaches its last lines, so the flag is set here; left false, the
  // soldier could not fire again.
  attackFinished = true;
  engine::NavAgent* a = agent_.get();
  if (!a || !a->isOnNavMesh()) {
    engine::Log::Error("<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition "
                       "NPC closer to navmesh. (" + node().Path() + ")");
    // No sequence has been started at this point, so the soldier stays idle until SpawnNPC runs
    // again.
    EnterState(AIState::Inert);
    return;
  }
  spawnTime = now();
  StartSequence(PlayFootSteps());
  // Only a model on a node of its own can be yawed apart from the soldier.
  if (objectWithAnims.get() != &node()) StartSequence(UpdateModelYaw());

  // A hunter skips post and route. It joins faction 2, takes the player as target without having
  // seen it, and overwrites the `attackRange` setting with 2048.
  if (huntPlayer) {
    factionNum = 2;
    if (engine::Node* p = playerNode()) {
      target = p;
      TargetAIComponent = nullptr;
      targetEyeHeight = PlayerEyeHeight();
      lastVisibleTargetPosition = p->position() + p->up() * targetEyeHeight;
    }
    attackRange = 2048;
    StartSequence(AttackTarget());
    speedAmt = runSpeed;
    if (engine::Node* p = playerNode()) TravelToPoint(p->position());
    return;
  }
  WaypointGroup* group = route();
  if (!waypointGroup.get()) {
    // No route: a post to keep. Nothing to report.
  } else if (!group) {
    engine::Log::Error("<color=red>AI:</color> " + node().Path() + ": waypointGroup " + waypointGroup->Path() +
                       " has no WaypointGroup; standing watch");
  }
  // `firstWaypoint` counts from 1 and Waypoint from 0, so 1 asks for index 0. A missing point is
  // reported below and the soldier keeps its post instead.
  engine::Node* first = group ? group->Waypoint(firstWaypoint - 1) : nullptr;
  if (group && !first) {
    engine::Log::Error("<color=red>AI:</color> " + node().Path() + ": route " + group->node().Path() +
                       " has no point number " + std::to_string(firstWaypoint) + "; standing watch");
  }
  if (!standWatch && first) {
    curWayPoint = first;
    speedAmt = runSpeed;
    // The first point replaces the activation position as the soldier's post.
    startPosition = first->position();
    TravelToPoint(startPosition);
    StartSequence(Patrol());
  } else {
    TravelToPoint(startPosition);
    StartSequence(StandWatch());
  }
}

void AI::IgnorePlayerCollisions() {
  contracts::PlayerPresence* p = player_.get();
  // The flag is set only after the pairs are really ignored, so passes without an active player
  // body or capsule try again later; afterwards this returns at once until the next activation.
  if (collisionState || !p || !p->body() || !p->body()->activeInHierarchy()) return;
  auto* capsule = dynamic_cast<engine::Collider*>(p->bodyCollider());
  if (!capsule) return;
  for (auto& ref : colliders_)
    if (engine::Collider* c = ref.get()) engine::Physics::IgnoreCollision(*c, *capsule);
  collisionState = true;
}

// Steps 2 to 6 of the perception shared by the stand-watch and patrol loops;
// `attack` says the caller must now run AttackTarget.
bool AI::PerceptionStep(bool& attack) {
  // A hit widens the range sixfold for 6 s: with `attackRange` 30 and a hit at 100 s, it is 180
  // until 106 s.
  attackRangeAmt = now() < attackedTime + kHurtRangeTime ? 6 * attackRange : attackRange;
  IgnorePlayerCollisions();
  CanSeeTarget();
  attack = (target && targetVisible) || heardPlayer || heardTarget;
  if (!attack) {
    // The registry is searched only when there is nothing to attack. CanSeeTarget has already run
    // in this pass, so a target found here is tested for sight in the next one.
    if (NPCRegistry* r = registry_.get()) r->FindClosestTarget(*this, node().position(), attackRangeAmt, factionNum);
  }
  return attack;
}

engine::Sequence AI::StandWatch() {
  EnterState(AIState::StandWatch);
  for (;;) {
    if (huntPlayer) {
      // SpawnNPC stops all sequences, this one included, and starts the hunt; the loop must leave
      // right after it and touch nothing more.
      SpawnNPC();
      co_return;
    }
    bool attack = false;
    PerceptionStep(attack);
    if (attack) {
      co_await AttackTarget();
      EnterState(AIState::StandWatch);
    }
    // Shoot sets `attackTime` 2 s ahead, so the soldier holds its ground for a moment after a shot
    // before it walks back to its post.
    if (now() > attackTime) StandWatchMovementStep();
    if (animInit)
      co_await engine::NextFrame();
    else
      co_await engine::Wait(kPassTime);
  }
}

engine::Sequence AI::Patrol() {
  EnterState(AIState::Patrol);
  for (;;) {
    if (huntPlayer) {
      SpawnNPC();
      co_return;
    }
    // The route can vanish while it is being walked. Standing watch is started as a new sequence
    // and this one ends, so only one loop remains.
    if (!curWayPoint || !route()) {
      StartSequence(StandWatch());
      co_return;
    }
    engine::Vec3 point{0};
    if (!PatrolAdvanceStep(point)) co_return;  // arrived for good: StandWatch runs now
    bool attack = false;
    PerceptionStep(attack);
    if (attack) {
      co_await AttackTarget();
      // Movement is skipped in a pass that fought; the next pass works out its point afresh.
      EnterState(AIState::Patrol);
    } else if (now() > attackTime) {
      if (!PatrolMovementStep(point)) co_return;
    }
    co_await engine::Wait(kPassTime);
  }
}

// An engagement opens with an alert line, and taunts wait until `alertTaunt` says it was spoken;
// with no alert clips they may start directly. The alert also stamps `lastTauntTime`, so a taunt
// follows no sooner than `tauntDelay` later, and then only by chance on each pass.
void AI::Voice() {
  engine::Random& random = engine::WorldRandom();
  const float t = now();
  if (t > lastTauntTime + tauntDelay && random.Value() < tauntChance && (alertTaunt || alertSnds.empty()) &&
      !tauntSnds.empty()) {
    PlayVoiceLine(tauntSnds[random.Range(0, int(tauntSnds.size()))], tauntVol, true);
    lastTauntTime = t;
  }
  if (!alertTaunt && !alertSnds.empty()) {
    PlayVoiceLine(alertSnds[random.Range(0, int(alertSnds.size()))], alertVol, true);
    lastTauntTime = t;
    alertTaunt = true;
  }
}

void AI::PlayVoiceLine(const std::string& clip, float volume, bool positional) {
  engine::AudioSource* voice = vocalFx_.get();
  if (!voice || clip.empty()) return;
  voice->clip = clip;
  if (volume >= 0) voice->volume = volume;  // order lines keep the volume last set
  // A slightly different pitch each time keeps repeated clips from sounding identical.
  voice->pitch = engine::WorldRandom().Range(0.94f, 1.0f);
  voice->spatialBlend = positional ? 1.0f : 0.0f;
  voice->Play();
}

bool AI::AttackEngagementOver() {
  AI* other = TargetAIComponent.get();
  const bool deadNpc = TargetAIComponent && (!other || !other->enabled());
  // A target whose AI is gone or disabled ends the fight, except for a hunter, which goes on to
  // take the player again. On ending, the heard flags must be cleared too, or PerceptionStep would
  // start the next attack from them at once.
  if (target && !(deadNpc && !huntPlayer)) return false;
  damaged = false;
  heardPlayer = heardTarget = false;
  timeout = 0;
  TargetAIComponent = nullptr;
  return true;
}

engine::Sequence AI::AttackTarget() {
  EnterState(AIState::Attack);
  if (engine::Time().time < 1.0) co_await engine::Wait(1);
  for (;;) {
    if (AttackEngagementOver()) co_return;
    Voice();
    // AttackEngagementOver returned false, so there is a target to dereference here.
    engine::Node* t = target.get();
    const float dist = glm::distance(node().position(), t->position());
    if (!huntPlayer) {
      // A sound keeps the chase going whatever the distance; the range limit below applies only
      // when nothing was heard.
      if ((heardPlayer && IsPlayerOrLean(t)) || heardTarget) {
        InitializeAnim();
        speedAmt = runSpeed;
        SearchTarget();
      } else if (dist > attackRangeAmt) {
        target = nullptr;
        speedAmt = walkSpeed;
        co_return;
      }
    } else {
      InitializeAnim();
      if (engine::Node* p = playerNode()) target = p;
      speedAmt = runSpeed;
      if (engine::Node* p = playerNode()) TravelToPoint(p->position());
    }
    // Read again, because the search or the hunter's branch above may have changed the target.
    t = target.get();
    if (!t) co_return;
    if (pursueTarget) {
      if (contracts::PlayerPresence* p = player_.get(); p && p->leanObject())
        lastVisibleTargetPosition = p->leanObject()->position();
    } else {
      lastVisibleTargetPosition = t->position() + t->up() * targetEyeHeight;
    }
    CanSeeTarget();

    if (!targetVisible) {
      // While a shot is still finishing, an unseen target neither starts a search nor ends the
      // fight.
      if (!huntPlayer && attackFinished) {
        // The target has been out of sight for the whole hunt time. Clearing `alertTaunt` lets the
        // next engagement open with an alert line again.
        if (now() >= timeout) {
          heardPlayer = heardTarget = false;
          alertTaunt = false;
          speedAmt = 0;
          SetSpeed(0);
          if (engine::NavAgent* a = agent_.get()) a->Stop();
          target = nullptr;
          co_return;
        }
        InitializeAnim();
        speedAmt = runSpeed;
        SetSpeed(runSpeed);
        SearchTarget();
      }
    } else {
      // Each sighting renews the hunt: a target last seen at 20 s is searched for until 26 s.
      timeout = now() + kHuntTime;
      if (dist <= shootRange) {
        // A turn already under way is left to finish; starting one on each pass would keep
        // restarting it.
        if (!turning) StartTurn(lastVisibleTargetPosition, 20, 2, true);
        speedAmt = 0;
        SetSpeed(0);
        if (engine::NavAgent* a = agent_.get()) a->speed = 0;
      } else if (!huntPlayer) {
        SearchTarget();
      }
      InitializeAnim();
      speedAmt = runSpeed;
      engine::Vec3 toAim = lastVisibleTargetPosition - eyePoint();
      // Both directions are flattened, so a target on a roof or in a ditch can be shot at once the
      // soldier faces it horizontally.
      toAim.y = 0;
      engine::Vec3 fwd = node().forward();
      fwd.y = 0;
      // If either direction is too short to normalize, the angle stays 180 and, with `shootAngle`
      // at 3, no shot is fired.
      float angle = 180;
      if (glm::length(toAim) > 1e-5f && glm::length(fwd) > 1e-5f)
        angle = glm::degrees(std::acos(glm::clamp(glm::dot(glm::normalize(toAim), glm::normalize(fwd)), -1.0f, 1.0f)));
      if (dist < shootRange && angle < shootAngle) {
        if (attackFinished) {
          co_await Shoot();
          EnterState(AIState::Attack);
        } else {
          speedAmt = 0;
          SetSpeed(0);
          if (engine::NavAgent* a = agent_.get()) a->Stop();
        }
      }
    }
    if (animInit)
      co_await engine::NextFrame();
    else
      co_await engine::Wait(kPassTime);
  }
}

engine::Sequence AI::Shoot() {
  EnterState(AIState::Shoot);
  speedAmt = 0;
  attackFinished = false;
  SetSpeed(0);
  if (engine::NavAgent* a = agent_.get()) a->Stop();
  SetAnimState(3);
  ++attackTriggers;
  // The shot animation starts first and the bullet leaves after this delay. The sequence can be
  // stopped during the wait, in which case no shot is fired.
  co_await engine::Wait(delayShootTime);
  if (NPCAttack* a = attack_.get()) a->Fire();
  if (cancelAttackTaunt)
    if (engine::AudioSource* v = vocalFx_.get()) v->Stop();
  attackTime = now() + 2;
  // With the defaults, 0.35 s and a duration of 0, this waits 0.35 to 1.1 s, so a whole shot takes
  // 0.7 to 1.45 s. The random part keeps soldiers from firing in step.
  co_await engine::Wait(delayShootTime + engine::WorldRandom().Range(shotDuration, shotDuration + 0.75f));
  attackFinished = true;
  SetAnimState(0);
}
