#pragma once
// A soldier's brain, for enemies and for the player's allies alike. In passes
// of 0.3 s of game time it stands watch at its post, walks its patrol route
// or attacks; perception (sight with range, a rear blind spot and line of
// sight, hearing of gunfire) and the registry's nearest-enemy search decide
// when it attacks. Shots are NPCAttack's, hit points CharacterDamage's, and
// the legs the crowd agent's (NavAgent).
//
// The loops are timed sequences: StandWatch and Patrol each await
// AttackTarget, which awaits Shoot, so one soldier never runs two behaviour
// loops at once. Turning in place, footsteps and the model's yaw run beside
// them. The implementation is split by concern: AI.cpp (activation and the
// loops), AIPerception.cpp (CanSeeTarget), AILocomotion.cpp (travel, turns,
// routes) and AIOrders.cpp (the player's follow / stay / move orders).
#include <string>
#include <vector>

#include "contracts/PhysicsLayers.h"
#include "contracts/UsableSoldier.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "enemies/AIState.h"

namespace engine {
class AudioSource;
class Collider;
class NavAgent;
class Node;
}  // namespace engine
namespace contracts {
class PlayerPresence;
}
class CharacterDamage;
class NPCAttack;
class NPCRegistry;
class WaypointGroup;

class AI : public engine::Component, public UsableSoldier {
  LONGSHOT_COMPONENT_TYPE(AI)
 public:
  static constexpr float kPassTime = 0.3f;
  static constexpr float kHuntTime = 6;         // seconds a lost target is hunted
  static constexpr float kHurtRangeTime = 6;    // seconds of widened perception after a hit
  static constexpr float kBlindSpotDot = -0.45f;
  // Every state change goes to the log when set (tests and the console turn
  // it on; a full mission would otherwise print a line per soldier pass).
  static bool logTransitions;

  // --- settings ---
  int factionNum = 1;
  bool huntPlayer = false;
  bool standWatch = false;
  // The route's node; it carries a WaypointGroup whose children are the points.
  engine::Ref<engine::Node> waypointGroup;
  int firstWaypoint = 1;  // 1-based
  bool patrolOnce = false;
  bool walkOnPatrol = true;
  float pickNextDestDist = 2.5f;
  float runSpeed = 6;
  float walkSpeed = 1;
  float randomSpawnChance = 1;
  float eyeHeight = 0.4f;
  float shootRange = 15;
  float attackRange = 30;
  float listenRange = 30;
  float sneakRangeMod = 0.4f;
  float shootAngle = 3;
  float delayShootTime = 0.35f;
  float shotDuration = 0;
  std::vector<std::string> tauntSnds, alertSnds;
  float tauntDelay = 2, tauntChance = 0.5f, tauntVol = 0.7f;
  float alertVol = 0.7f;
  bool cancelAttackTaunt = false;
  float vocalVol = 0.7f, footStepVol = 0.5f;
  bool ignoreFriendlyFire = false;
  bool spawned = false;

  // --- locomotion and follower settings ---
  bool followOnUse = false;
  bool leadPlayer = false;
  std::string stayFx1, stayFx2, followFx1, followFx2, moveToFx1, moveToFx2, jokeFx, jokeFx2;
  int jokeActivate = 33;
  engine::Ref<engine::Node> objectWithAnims;  // default: the soldier's own node
  float idleYaw = 0, movingYaw = 0;
  std::vector<std::string> footSteps;
  float walkStepTime = 1, runStepTime = 1;

  // --- run-time state ---
  AIState state = AIState::Inactive;
  float stateTime = 0;  // when `state` was entered
  engine::Ref<engine::Node> target;
  engine::Ref<AI> TargetAIComponent;
  float targetEyeHeight = 0;
  engine::Vec3 targetPos{0}, targetDirection{0, 0, 1}, lastVisibleTargetPosition{0};
  float targetDistance = 0;
  bool targetVisible = false, sightBlocked = false, playerIsBehind = false, pursueTarget = false;
  bool heardPlayer = false, heardTarget = false;
  float timeout = 0;
  float attackRangeAmt = 30;
  float attackedTime = -16;
  bool playerAttacked = false, damaged = false;
  float attackTime = -16;
  bool attackFinished = true;
  bool turning = false, cancelRotate = false;
  float speedAmt = 0, stepInterval = -1, lastRunTime = 0, yawAmt = 0;
  engine::Vec3 startPosition{0};
  engine::Ref<engine::Node> curWayPoint;
  bool countBackwards = false;
  bool followPlayer = false, orderedMove = false;
  float commandedTime = 0, talkedTime = 0, jokePlaying = 0;
  int jokeCount = 0;
  float lastTauntTime = 0;
  bool alertTaunt = false;
  float spawnTime = 0;
  bool collisionState = false;
  bool animInit = false, animInitialized = false;
  engine::LayerMask searchMask = PhysicsLayers::kSoldierSight;
  engine::Vec3 upVec{0, 1, 0};
  int animState = 0;         // "AnimState": 0 idle, 1 walk, 2 run, 3 shoot
  int attackTriggers = 0;    // times "Attack" was fired
  std::vector<engine::RaycastHit> hits;  // of the last sight test, kept to reuse its storage
  engine::RaycastHit attackHit;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  // --- behaviour ---
  void SpawnNPC();
  void CanSeeTarget();
  engine::Sequence StandWatch();
  engine::Sequence Patrol();
  engine::Sequence AttackTarget();
  engine::Sequence Shoot();
  void ChangeFaction(int factionChange);
  // What the player's use ray asks; its order arrives as the message "CommandNPC".
  bool PlayerIsBehind() const override { return playerIsBehind; }
  bool Alive() const override;
  bool FollowsOnUse() const override { return factionNum == 1 && followOnUse; }
  // Once per life the first call sets animInit; later calls clear it.
  void InitializeAnim();

  // --- locomotion ---
  void TravelToPoint(const engine::Vec3& position);
  void SetSpeed(float speed);
  void SearchTarget();
  engine::Sequence RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);
  void StartTurn(const engine::Vec3& position, float rotationSpeed, float turnTimer, bool attacking);
  void StopTurn();
  engine::Sequence UpdateModelYaw();
  engine::Sequence PlayFootSteps();
  engine::Node* PickNextWaypoint(engine::Node* currentWaypoint, int curWaypointNumber);
  void CommandNPC();
  void GoToPosition(const engine::Vec3& position, bool runToPos);

  // --- links, taken at activation ---
  engine::Node* myTransform() const { return &node(); }
  contracts::PlayerPresence* player() const;
  engine::Node* playerNode() const;
  NPCAttack* attack() const { return attack_.get(); }
  CharacterDamage* damage() const { return damage_.get(); }
  engine::NavAgent* agent() const { return agent_.get(); }
  NPCRegistry* registry() const { return registry_.get(); }
  engine::AudioSource* vocalFx() const { return vocalFx_.get(); }
  engine::AudioSource* footstepsFx() const { return footstepsFx_.get(); }
  WaypointGroup* route() const;
  const std::vector<engine::Ref<engine::Collider>>& colliders() const { return colliders_; }

  float now() const;
  engine::Vec3 eyePoint() const;
  bool IsPlayerOrLean(const engine::Node* n) const;
  // The target is the player, its lean object, or a living NPC.
  bool TargetIsValid() const;
  float PlayerEyeHeight() const;
  void EnterState(AIState next);
  void SetAnimState(int value);
  // "idle", "walking", "arrived"... for the console.
  std::string PathStatus() const;

 private:
  // AI.cpp
  void TakeReferences();
  void AddSoundSources();
  void PreloadSounds();
  bool PerceptionStep(bool& attack);
  void IgnorePlayerCollisions();
  void Voice();
  bool AttackEngagementOver();
  // AILocomotion.cpp
  bool PatrolAdvanceStep(engine::Vec3& point);
  bool PatrolMovementStep(const engine::Vec3& point);
  void StandWatchMovementStep();
  void FollowStep();
  void StopMoving();
  void ArriveForGood(const engine::Vec3& post);
  // AIPerception.cpp
  bool HearPlayer(const engine::Vec3& eye, float chestDistance);
  void ApplyLeanRules(float chestDistance);
  bool InBlindSpot() const;
  void ExamineSightHits();
  void PlayVoiceLine(const std::string& clip, float volume, bool positional);

  engine::Ref<NPCAttack> attack_;
  engine::Ref<CharacterDamage> damage_;
  engine::Ref<engine::NavAgent> agent_;
  engine::Ref<NPCRegistry> registry_;
  engine::Ref<engine::AudioSource> vocalFx_, footstepsFx_;
  engine::Ref<contracts::PlayerPresence> player_;
  std::vector<engine::Ref<engine::Collider>> colliders_;
  engine::SequenceHandle turnSeq_;
  bool firstStarted_ = false;
  bool reportedUnreachable_ = false;
};
