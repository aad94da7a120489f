// AI: travel orders to the crowd agent, speeds and animation states, turning
// in place, the model's yaw, footsteps and the patrol route.
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "contracts/PlayerPresence.h"
#include "enemies/AI.h"
#include "enemies/WaypointGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"

// Orders given while attackFinished is false are dropped, not queued, so the caller has to repeat
// them. speedAmt must hold the wanted speed before the call, since both the agent and the
// animation take it from there.
void AI::TravelToPoint(const engine::Vec3& position) {
  if (!attackFinished) return;
  engine::NavAgent* a = agent();
  if (!a) return;
  if (!a->SetDestination(position)) {
    // The movement steps repeat the same order, so the flag keeps one bad destination from filling
    // the log.
    if (!reportedUnreachable_) {
      reportedUnreachable_ = true;
      char where[96];
      std::snprintf(where, sizeof where, "(%.1f, %.1f, %.1f)", position.x, position.y, position.z);
      engine::Log::Warning("<color=red>AI:</color> " + node().Path() + ": destination " + where +
                           " is off the navigation mesh; it stays where it is");
    }
  }
  a->Resume();
  a->speed = speedAmt;
  // SetSpeed asks the agent whether it has a path, so it has to come after SetDestination.
  SetSpeed(speedAmt);
}

// Picks the animation state and the footstep interval only; the agent's own speed is set in
// TravelToPoint. A speed equal to walkSpeed still counts as walking, and a positive speed without
// a path counts as standing.
void AI::SetSpeed(float speed) {
  engine::NavAgent* a = agent();
  const bool hasPath = a && a->hasPath();
  if (speed > walkSpeed && hasPath) {
    SetAnimState(2);
    stepInterval = runStepTime;
  } else if (speed > 0 && hasPath) {
    SetAnimState(1);
    stepInterval = walkStepTime;
  } else {
    // A negative interval means standing: PlayFootSteps stays silent and UpdateModelYaw turns the
    // model to idleYaw.
    stepInterval = -1;
    // Until attackTime has passed the previous animation state is left in place.
    if (attackFinished && now() > attackTime) SetAnimState(0);
  }
}

// Runs to where the target is now, if it is the player, the lean object or a soldier whose
// behaviour is enabled.
void AI::SearchTarget() {
  if (!attackFinished) return;
  engine::Node* t = target.get();
  AI* other = TargetAIComponent.get();
  if (t && (IsPlayerOrLean(t) || (other && other->enabled()))) {
    if (!huntPlayer) {
      speedAmt = runSpeed;
      TravelToPoint(t->position());
    }
  } else {
    // Clearing damaged lets CharacterDamage::DamageReaction choose an attacker again; a zero
    // timeout no longer holds off the blind spot test.
    damaged = false;
    timeout = 0;
  }
}

// A sequence stopped midway never reaches the cleanup at its end, so the handle and both flags are
// reset here.
void AI::StopTurn() {
  if (turnSeq_) StopSequence(turnSeq_);
  turnSeq_ = {};
  turning = false;
  cancelRotate = false;
}

// Stopping the old turn first keeps two sequences from writing the node's rotation in the same
// frame.
void AI::StartTurn(const engine::Vec3& position, float rotationSpeed, float turnTimer, bool attacking) {
  StopTurn();
  turnSeq_ = StartSequence(RotateTowards(position, rotationSpeed, turnTimer, attacking));
}

// The point is taken by value because the sequence outlives the call that started it. The turn
// lasts the full turnTimer, even when the soldier already faces the point, unless cancelRotate
// ends it sooner.
engine::Sequence AI::RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
  const float start = now();
  SetSpeed(0);
  // The agent stays stopped after the turn, until TravelToPoint resumes it.
  if (engine::NavAgent* a = agent()) a->Stop();
  while (now() < start + turnTimer && !cancelRotate) {
    turning = true;
    engine::Vec3 aim = position;
    // Looked up again each frame, since the target can change or vanish between frames.
    engine::Node* t = target.get();
    AI* other = TargetAIComponent.get();
    if (pursueTarget) {
      if (contracts::PlayerPresence* p = player(); p && p->leanObject()) position = p->leanObject()->position();
      aim = lastVisibleTargetPosition;
    } else if (attacking && t && (IsPlayerOrLean(t) || (other && other->enabled()))) {
      lastVisibleTargetPosition = t->position() + t->up() * targetEyeHeight;
      aim = lastVisibleTargetPosition;
    } else {
      lastVisibleTargetPosition = position;
    }
    engine::Vec3 offset = aim - node().position();
    // Without the height difference the soldier only yaws and does not lean towards a higher or
    // lower point.
    offset.y = 0;
    // Only a point straight above or below leaves no direction to face (a
    // point exactly on one axis still does).
    if (glm::length(offset) < 1e-4f) break;
    // With x before z, yaw 0 faces +Z: an offset of (1, 0, 0) gives 90 degrees.
    const engine::Quat facing = engine::EulerDegrees({0, glm::degrees(std::atan2(offset.x, offset.z)), 0});
    // This is a share of the remaining angle, so the turn slows as it closes in. Speed 10 at 0.02
    // s covers 0.2 of it; at 0.2 s the product 2 is cut to 1, which prevents overshooting.
    const float f = glm::clamp(rotationSpeed * engine::Time().deltaTime, 0.0f, 1.0f);
    const engine::Quat turned = glm::slerp(node().rotation(), facing, f);
    const engine::Vec3 fwd = engine::Forward(turned);
    // Rebuilding the rotation from the forward vector's yaw drops any pitch or roll left in the
    // blend.
    node().SetRotation(engine::EulerDegrees({0, glm::degrees(std::atan2(fwd.x, fwd.z)), 0}));
    co_await engine::NextFrame();
  }
  cancelRotate = false;
  turning = false;
  turnSeq_ = {};
}

// Swings the model between idleYaw and movingYaw, relative to its parent, at 180 degrees per
// second; a 45 degree difference takes a quarter of a second.
engine::Sequence AI::UpdateModelYaw() {
  for (;;) {
    if (engine::Node* model = objectWithAnims.get()) {
      const float goal = stepInterval <= 0 ? idleYaw : movingYaw;
      const float step = 180 * engine::Time().deltaTime;
      // Clamping the difference makes the last step land exactly on the goal instead of swinging
      // around it.
      yawAmt = yawAmt + glm::clamp(goal - yawAmt, -step, step);
      model->SetLocalRotation(engine::EulerDegrees({0, yawAmt, 0}));
    }
    co_await engine::NextFrame();
  }
}

engine::Sequence AI::PlayFootSteps() {
  for (;;) {
    if (!footSteps.empty() && stepInterval > 0) {
      if (engine::AudioSource* s = footstepsFx()) {
        s->pitch = 1;
        s->PlayOneShot(footSteps[engine::WorldRandom().Range(0, int(footSteps.size()))], footStepVol);
      }
      // The interval is read when the wait begins, so a change of pace is heard from the next step
      // on.
      co_await engine::Wait(stepInterval);
    } else {
      // Without this yield the loop would spin forever within one frame while the soldier stands.
      co_await engine::NextFrame();
    }
  }
}

// Walks the route to and fro, with countBackwards remembering the direction: three waypoints give
// 0, 1, 2, 1, 0, 1. The route needs at least two, as a single one would ask for index -1;
// PatrolAdvanceStep ends such a patrol before calling.
engine::Node* AI::PickNextWaypoint(engine::Node* /*currentWaypoint*/, int curWaypointNumber) {
  WaypointGroup* group = route();
  if (!group) return nullptr;
  const int n = group->waypointCount();
  const int i = curWaypointNumber;
  if (!countBackwards) {
    if (i >= n - 1) {
      countBackwards = true;
      return group->Waypoint(i - 1);
    }
    return group->Waypoint(i + 1);
  }
  if (i <= 0) {
    countBackwards = false;
    return group->Waypoint(1);
  }
  return group->Waypoint(i - 1);
}

void AI::StopMoving() {
  speedAmt = 0;
  if (engine::NavAgent* a = agent()) a->Stop();
  SetSpeed(0);
  if (attackFinished && now() > attackTime) SetAnimState(0);
}

// The post becomes startPosition, the point StandWatchMovementStep later returns to.
void AI::ArriveForGood(const engine::Vec3& post) {
  speedAmt = 0;
  startPosition = post;
  StartSequence(StandWatch());
}

// False when the patrol ends here (StandWatch has been started).
bool AI::PatrolAdvanceStep(engine::Vec3& point) {
  // The caller must make sure there is a route and a current waypoint; both are used unchecked.
  WaypointGroup* group = route();
  engine::Node* cur = curWayPoint.get();
  // The call that picks the next waypoint still hands back the one just reached; the new one is
  // returned from the next call on.
  point = cur->position();
  const float d = glm::distance(point, node().position());
  const int i = group->IndexOf(cur);
  const int n = group->waypointCount();
  if (patrolOnce && i == n - 1) {
    if (d < pickNextDestDist) {
      ArriveForGood(point);
      return false;
    }
    return true;
  }
  if (d < pickNextDestDist) {
    if (n <= 1) {
      ArriveForGood(point);
      return false;
    }
    if (logTransitions) {
      char at[32];
      std::snprintf(at, sizeof at, " at %.2f", double(now()));
      engine::Log::Info("AI: " + node().Path() + " reached " + cur->name() + at);
    }
    curWayPoint = PickNextWaypoint(cur, i);
    // A spawned soldier walks its patrol once it has reached a waypoint.
    if (spawned) walkOnPatrol = true;
  }
  return true;
}

// False when the patrol ends here (an ordered move arrived).
bool AI::PatrolMovementStep(const engine::Vec3& point) {
  auto patrolTravel = [&] {
    speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
    TravelToPoint(point);
  };
  // An ordered move outranks following, except that with both flags set the patrol simply goes on.
  // An ordered move alone runs to startPosition and ends the patrol there.
  if (orderedMove && followPlayer) {
    patrolTravel();
  } else if (orderedMove) {
    if (glm::distance(node().position(), startPosition) < pickNextDestDist) {
      StopMoving();
      StartSequence(StandWatch());
      return false;
    }
    speedAmt = runSpeed;
    TravelToPoint(startPosition);
  } else if (!followPlayer) {
    patrolTravel();
  } else {
    FollowStep();
  }
  return true;
}

void AI::StandWatchMovementStep() {
  if (orderedMove || !followPlayer) {
    if (glm::distance(node().position(), startPosition) > pickNextDestDist) {
      // Only an ordered move is run; a soldier that has merely strayed from its post walks back.
      speedAmt = orderedMove ? runSpeed : walkSpeed;
      InitializeAnim();
      TravelToPoint(startPosition);
    } else {
      StopMoving();
    }
    return;
  }
  InitializeAnim();
  FollowStep();
}

// With pickNextDestDist at 2.5, the soldier stops within 2.5 of the player and runs beyond 5. In
// between it drops to a walk only when more than two seconds have passed since it was last beyond
// 5, so it does not flicker between paces at the boundary.
void AI::FollowStep() {
  engine::Node* p = playerNode();
  if (!p) return;
  const float d = glm::distance(p->position(), node().position());
  if (d <= pickNextDestDist) {
    StopMoving();
    return;
  }
  if (d > 2 * pickNextDestDist) {
    speedAmt = runSpeed;
    lastRunTime = now();
  } else if (now() - lastRunTime > 2) {
    speedAmt = walkSpeed;
  }
  TravelToPoint(p->position());
}

std::string AI::PathStatus() const {
  engine::NavAgent* a = agent();
  if (!a) return "no agent";
  if (!a->isOnNavMesh()) return "off navmesh";
  if (!a->hasPath()) return "no path";
  const char* status = a->pathStatus() == engine::NavPathStatus::Complete  ? "complete"
                       : a->pathStatus() == engine::NavPathStatus::Partial ? "partial"
                                                                           : "invalid";
  char line[96];
  std::snprintf(line, sizeof line, "%s, %.1f m left%s", status, double(a->remainingDistance()),
                a->isStopped() ? ", stopped" : "");
  return line;
}
