// NavCrowd over DetourCrowd. Detour moves the agents; this layer adds what it
// lacks: stopping distance and braking (by capping each agent's top speed every
// step), stop/resume, a turning facing, warping, and a reachability check so
// the path status is known before the path finishes planning.
#include "engine/nav/NavCrowd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DetourCommon.h"
#include "DetourCrowd.h"
#include "engine/core/Log.h"
#include "engine/nav/DetourNavMeshImpl.h"

namespace engine {
namespace {

struct CrowdDeleter {
  void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

// What this layer keeps for one index of Detour's pool. A removed slot keeps its generation, so
// the next agent at that index gets a higher one and ids of the old agent stop resolving.
struct AgentSlot {
  bool used = false;
  std::uint32_t generation = 0;
  NavAgentParams params;
  float heading = 0;
  bool stopped = false;
  bool hasDestination = false;
  bool reachable = false;  // the destination's polygon is connected to the agent's
  Vec3 destination{0.0f};
  // Polygon under destination; PathDistance searches towards it.
  dtPolyRef destinationRef = 0;
};

constexpr float kTurnMinSpeed = 0.05f;  // slower than this the facing holds still
// Beyond these an agent is no walker the mesh was baked for.
constexpr float kMaxAgentHeight = 20.0f;
constexpr float kMaxAgentSpeed = 100.0f;
constexpr float kMaxAgentAcceleration = 1000.0f;
constexpr float kMaxAgentTurn = 7200.0f;
constexpr float kMaxStoppingDistance = 1000.0f;

// True from the moment a move request is accepted until Detour has a corridor for it.
bool IsPending(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Brings an angle into [-180, 180). fmod keeps the sign of its input, hence the extra turn: 190
// becomes 370, then 10, then -170; -190 becomes -10, then 350, then 170.
float WrapDegrees(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

// Path length from the agent through its corners when the last corner is the
// path's end, otherwise -1 (the end is further than the corners show).
float CornerDistance(const dtCrowdAgent& ag) {
  // No corners reads as zero distance, which SpeedCap takes for arrival, so callers first rule out
  // a path that is still being planned.
  if (ag.ncorners == 0) return 0;
  if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1;
  float total = dtVdist(ag.npos, &ag.cornerVerts[0]);
  for (int i = 1; i < ag.ncorners; ++i) total += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
  return total;
}

}  // namespace

struct NavCrowd::Impl {
  // Not owned. The query, filter and scratch buffers behind it are used by later calls, so the
  // mesh must outlive the crowd.
  NavMesh::Impl* mesh = nullptr;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  std::vector<AgentSlot> slots;  // indexed like Detour's agent pool
  float maxAgentRadius = 0;
  // Agents in use, kept in step by AddAgent and RemoveAgent.
  int count = 0;

  // Turns an id into its record, or null when there is no crowd, the index is out of range, the
  // slot is free or the generation belongs to an earlier agent.
  AgentSlot* Slot(NavAgentId id) {
    if (!crowd || id.slot < 0 || id.slot >= static_cast<int>(slots.size())) return nullptr;
    AgentSlot& s = slots[static_cast<size_t>(id.slot)];
    return s.used && s.generation == id.generation ? &s : nullptr;
  }
  const AgentSlot* Slot(NavAgentId id) const { return const_cast<Impl*>(this)->Slot(id); }
  // Goes through Slot, so a stale id gives null even when another agent now holds the same index.
  dtCrowdAgent* Agent(NavAgentId id) const {
    return Slot(id) ? crowd->getEditableAgent(id.slot) : nullptr;
  }

  // Content sets these; the crowd's queries scale with them, so a radius of
  // 2^31 turns a placement into a search over billions of tiles. Anything
  // non-finite or outside what a walking agent can be is pulled back in,
  // with one message for the agent naming the field.
  NavAgentParams Within(const NavAgentParams& p) const {
    const NavAgentParams defaults;
    NavAgentParams out = p;
    std::string fixed;
    // A finite value is clamped, a non-finite one is replaced by the default, since clamping
    // cannot repair NaN.
    auto fit = [&](const char* name, float& v, float def, float lo, float hi) {
      const float was = v;
      v = std::isfinite(v) ? std::clamp(v, lo, hi) : def;
      // NaN compares unequal to everything, so a replaced NaN is reported too, while a value
      // already in range stays silent.
      if (v != was) fixed += std::string(fixed.empty() ? "" : ", ") + name + " " + std::to_string(was);
    };
    // The default is used without clamping, so it is limited to the crowd's largest radius here.
    // The constructor keeps that radius at 0.01 or more, so the lower bound cannot pass the upper
    // one.
    fit("radius", out.radius, std::min(defaults.radius, maxAgentRadius), 0.01f, maxAgentRadius);
    fit("height", out.height, defaults.height, 0.1f, kMaxAgentHeight);
    fit("speed", out.speed, defaults.speed, 0.0f, kMaxAgentSpeed);
    fit("acceleration", out.acceleration, defaults.acceleration, 0.0f, kMaxAgentAcceleration);
    fit("angularSpeed", out.angularSpeed, defaults.angularSpeed, 0.0f, kMaxAgentTurn);
    fit("stoppingDistance", out.stoppingDistance, defaults.stoppingDistance, 0.0f, kMaxStoppingDistance);
    if (!fixed.empty()) Log::Warning("NavCrowd: agent " + fixed + " out of range; clamped");
    return out;
  }

  // Half extents of the box searched for ground when placing an agent. A radius of 0.5 with cells
  // of 0.2 reaches 1.4 to each side; up and down it reaches the agent's height, but at least 1.
  Vec3 PlacementExtents(const NavAgentParams& p) const {
    const float across = 2.0f * p.radius + 2.0f * mesh->settings.cellSize;
    return Vec3(across, std::max(p.height, 1.0f), across);
  }

  // Translates the parameters for Detour, with speedCap as the top speed of the moment. The cap is
  // held between 0 and the agent's own speed, so it can slow an agent but not speed it up.
  dtCrowdAgentParams DetourParams(const NavAgentParams& p, float speedCap) const {
    dtCrowdAgentParams d{};
    d.radius = std::min(p.radius, maxAgentRadius);
    d.height = p.height;
    d.maxAcceleration = std::max(p.acceleration, 0.0f);
    d.maxSpeed = std::clamp(speedCap, 0.0f, std::max(p.speed, 0.0f));
    // An agent without avoidance looks at nobody (others still see it).
    d.collisionQueryRange = p.avoidance ? d.radius * 12.0f : 0.01f;
    d.pathOptimizationRange = d.radius * 30.0f;
    // Takes effect only with the separation flag, which is set below for agents with avoidance.
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (p.avoidance) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Set 0 is the one the constructor tunes, and filter 0 is the one it copies from the mesh.
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    return d;
  }

  // The top speed this step: zero when stopped or arrived, and with
  // autoBraking no faster than lets the agent stop at stoppingDistance.
  float SpeedCap(const AgentSlot& s, const dtCrowdAgent& ag) const {
    const NavAgentParams& p = s.params;
    if (s.stopped) return 0;
    // With no planned path there is no distance to brake against, so the full speed stands.
    if (!s.hasDestination || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return p.speed;
    const float remaining = CornerDistance(ag);
    // The end lies beyond the known corners, too far off to start braking.
    if (remaining < 0) return p.speed;
    const float excess = remaining - p.stoppingDistance;
    if (excess <= 0) return 0;
    if (!p.autoBraking) return p.speed;
    // From v² = 2·a·d, the highest speed that can still be shed over the distance left. With
    // acceleration 8, an excess of 1 allows 4 and an excess of 0.25 allows 2. The floor of 0.01
    // keeps an agent with zero acceleration from being capped at zero before it arrives.
    return std::min(p.speed, std::sqrt(2.0f * std::max(p.acceleration, 0.01f) * excess));
  }

  // Turns the facing towards the direction of travel by at most angularSpeed times dt. It reads
  // the velocity, so it has to follow the crowd's step.
  void Turn(AgentSlot& s, const dtCrowdAgent& ag, float dt) {
    const float speed = std::sqrt(ag.vel[0] * ag.vel[0] + ag.vel[2] * ag.vel[2]);
    if (speed < kTurnMinSpeed) return;
    // Yaw is 0 along +z and 90 along +x.
    const float want = glm::degrees(std::atan2(ag.vel[0], ag.vel[2]));
    // Wrapping picks the shorter way round: from 170 to -170 the difference of -340 becomes 20. At
    // 120 degrees a second and dt 0.1 the step is 12, which takes the heading to 182, stored as
    // -178.
    const float delta = WrapDegrees(want - s.heading);
    const float step = std::max(s.params.angularSpeed, 0.0f) * dt;
    s.heading = WrapDegrees(s.heading + std::clamp(delta, -step, step));
  }

  // Full path length from the agent to its destination (or the nearest
  // reachable point), for when the corners do not reach the end.
  float PathDistance(const dtCrowdAgent& ag, const AgentSlot& s) const {
    // Starts at the polygon the agent stands on now, so the result shrinks as it walks. The search
    // overwrites the mesh's shared scratch buffers.
    const dtPolyRef startRef = ag.corridor.getFirstPoly();
    int polyCount = 0;
    const dtQueryFilter* filter = crowd->getFilter(0);
    if (dtStatusFailed(mesh->query->findPath(startRef, s.destinationRef, ag.npos, AsFloats(s.destination),
                                             filter, mesh->polys.data(), &polyCount, kNavMaxPathPolys)) ||
        polyCount == 0) {
      // With no path to measure the distance is infinite, so a caller waiting for a small value
      // does not take it for arrival.
      return std::numeric_limits<float>::infinity();
    }
    float end[3];
    dtVcopy(end, AsFloats(s.destination));
    // The search ended short of the destination, so the end point moves onto the last polygon
    // reached; otherwise the straight path would aim at a point outside its corridor.
    if (mesh->polys[polyCount - 1] != s.destinationRef) {
      mesh->query->closestPointOnPoly(mesh->polys[polyCount - 1], AsFloats(s.destination), end, nullptr);
    }
    int cornerCount = 0;
    mesh->query->findStraightPath(ag.npos, end, mesh->polys.data(), polyCount, mesh->cornerVerts.data(),
                                  nullptr, nullptr, &cornerCount, kNavMaxCorners);
    float total = 0;
    for (int i = 1; i < cornerCount; ++i) {
      total += dtVdist(&mesh->cornerVerts[(i - 1) * 3], &mesh->cornerVerts[i * 3]);
    }
    return total;
  }
};

// An invalid mesh or a failed init leaves the crowd empty: valid() is false and ids resolve to
// nothing. The mesh's filter is copied in, so area costs changed on the mesh afterwards do not
// reach this crowd.
NavCrowd::NavCrowd(const NavMesh& mesh, int maxAgents, float maxAgentRadius)
    : impl_(std::make_unique<Impl>()) {
  if (!mesh.valid()) return;
  Impl& m = *impl_;
  m.mesh = mesh.impl();
  // The same floor as the smallest radius Within allows.
  m.maxAgentRadius = std::max(maxAgentRadius, 0.01f);
  m.crowd.reset(dtAllocCrowd());
  if (!m.crowd || !m.crowd->init(std::max(maxAgents, 1), m.maxAgentRadius, m.mesh->mesh.get())) {
    Log::Error("NavCrowd: crowd could not be initialised");
    m.crowd.reset();
    return;
  }
  // Same size as the pool given to init, so an index returned by Detour fits this vector.
  m.slots.resize(static_cast<size_t>(std::max(maxAgents, 1)));
  *m.crowd->getEditableFilter(0) = m.mesh->filter;
  // Fewer velocity samples than Detour's default: a mission's soldiers steer
  // well enough with them and the frame budget is small.
  dtObstacleAvoidanceParams avoid = *m.crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 7;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 3;
  m.crowd->setObstacleAvoidanceParams(0, &avoid);
}

NavCrowd::~NavCrowd() = default;
// A moved-from crowd has no Impl, which is why the methods test impl_ before using it.
NavCrowd::NavCrowd(NavCrowd&&) noexcept = default;
NavCrowd& NavCrowd::operator=(NavCrowd&&) noexcept = default;

bool NavCrowd::valid() const { return impl_ && impl_->crowd; }
int NavCrowd::agentCount() const { return impl_ ? impl_->count : 0; }

// Clamps the parameters, snaps the position to the mesh and claims a pool index. The returned id
// is the default one when the crowd is invalid or full.
NavAgentId NavCrowd::AddAgent(const Vec3& position, const NavAgentParams& wanted, float headingDegrees) {
  if (!valid()) return {};
  Impl& m = *impl_;
  const NavAgentParams params = m.Within(wanted);
  Vec3 start = position;
  // The result is not checked: with no polygon in reach start keeps the given position and the
  // agent is still added. isOnNavMesh tells whether Detour found ground for it.
  m.mesh->Nearest(position, m.PlacementExtents(params), &start);
  const dtCrowdAgentParams detour = m.DetourParams(params, params.speed);
  const int index = m.crowd->addAgent(AsFloats(start), &detour);
  if (index < 0) {
    Log::Warning("NavCrowd: crowd is full (" + std::to_string(m.slots.size()) + " agents)");
    return {};
  }
  AgentSlot& s = m.slots[static_cast<size_t>(index)];
  // Read before the slot is reset, or the count would start over. The first agent at an index gets
  // 1 and the next gets 2, so an id holding 1 no longer matches.
  const std::uint32_t generation = s.generation + 1;
  s = AgentSlot{};
  s.used = true;
  s.generation = generation;
  s.params = params;
  s.heading = WrapDegrees(headingDegrees);
  ++m.count;
  return NavAgentId{index, generation};
}

// A stale id returns early, so removing an agent twice does not lower the count twice.
void NavCrowd::RemoveAgent(NavAgentId id) {
  AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  if (!s) return;
  impl_->crowd->removeAgent(id.slot);
  s->used = false;
  --impl_->count;
}

bool NavCrowd::Contains(NavAgentId id) const { return impl_ && impl_->Slot(id); }

// The reference points into the slot, so it follows later SetParams calls. An unknown id gets
// shared defaults instead.
const NavAgentParams& NavCrowd::params(NavAgentId id) const {
  static const NavAgentParams defaults;
  const AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  return s ? s->params : defaults;
}

void NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
  AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  if (!s) return;
  s->params = impl_->Within(params);
  // The cap is worked out again rather than set to the full speed, so a stopped or braking agent
  // is not released by a parameter change.
  const dtCrowdAgentParams detour = impl_->DetourParams(s->params, impl_->SpeedCap(*s, *impl_->Agent(id)));
  impl_->crowd->updateAgentParameters(id.slot, &detour);
}

// Snaps the point to the mesh and asks Detour for a path. True means the request was taken, not
// that the point can be reached: pathStatus reports Partial for a goal that is cut off.
bool NavCrowd::SetDestination(NavAgentId id, const Vec3& destination) {
  AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  if (!s) return false;
  Impl& m = *impl_;
  dtCrowdAgent* ag = m.Agent(id);
  // An agent off the mesh has no polygon to plan from.
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
  Vec3 target;
  const dtPolyRef ref = m.mesh->Nearest(destination, m.mesh->extents, &target);
  // Leaves before the slot is touched, so a refused request keeps the earlier destination on
  // record.
  if (!ref || !m.crowd->requestMoveTarget(id.slot, ref, AsFloats(target))) return false;
  // Detour plans in slices and truncates long corridors, so reachability is
  // settled here with one full search.
  int polyCount = 0;
  const dtStatus status =
      m.mesh->query->findPath(ag->corridor.getFirstPoly(), ref, ag->npos, AsFloats(target),
                              m.crowd->getFilter(0), m.mesh->polys.data(), &polyCount, kNavMaxPathPolys);
  // findPath also succeeds when it only gets near the goal, so the last polygon has to be the
  // goal's own.
  s->reachable = dtStatusSucceed(status) && polyCount > 0 && m.mesh->polys[polyCount - 1] == ref;
  s->hasDestination = true;
  s->destination = target;
  s->destinationRef = ref;
  return true;
}

void NavCrowd::ResetPath(NavAgentId id) {
  AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  if (!s) return;
  impl_->crowd->resetMoveTarget(id.slot);
  s->hasDestination = false;
}

// Only sets a flag: the next Update caps the speed at zero. The destination stays, so Resume
// continues along the same path.
void NavCrowd::Stop(NavAgentId id) {
  if (AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr) s->stopped = true;
}
void NavCrowd::Resume(NavAgentId id) {
  if (AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr) s->stopped = false;
}
bool NavCrowd::isStopped(NavAgentId id) const {
  const AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  return s && s->stopped;
}

// Moves the agent at once and drops its destination; its heading, parameters and stopped flag
// survive. When no mesh is near the position nothing changes and the result is false.
bool NavCrowd::Warp(NavAgentId id, const Vec3& position) {
  AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  if (!s) return false;
  Impl& m = *impl_;
  Vec3 onMesh;
  const dtPolyRef ref = m.mesh->Nearest(position, m.PlacementExtents(s->params), &onMesh);
  if (!ref) return false;
  m.crowd->resetMoveTarget(id.slot);
  // What addAgent does to a fresh agent, without giving up its pool index.
  dtCrowdAgent* ag = m.Agent(id);
  ag->corridor.reset(ref, AsFloats(onMesh));
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0;
  ag->targetReplanTime = 0;
  // Neighbours and corners belong to the old place; left in, the corners would feed a wrong
  // distance to CornerDistance before the next step.
  ag->nneis = 0;
  ag->ncorners = 0;
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  dtVcopy(ag->npos, AsFloats(onMesh));
  ag->desiredSpeed = 0;
  // Also brings back an agent that was off the mesh.
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  s->hasDestination = false;
  return true;
}

void NavCrowd::SetHeading(NavAgentId id, float yawDegrees) {
  if (AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr) s->heading = WrapDegrees(yawDegrees);
}

Vec3 NavCrowd::position(NavAgentId id) const {
  const dtCrowdAgent* ag = impl_ ? impl_->Agent(id) : nullptr;
  return ag ? ToVec3(ag->npos) : Vec3(0.0f);
}
Vec3 NavCrowd::velocity(NavAgentId id) const {
  const dtCrowdAgent* ag = impl_ ? impl_->Agent(id) : nullptr;
  return ag ? ToVec3(ag->vel) : Vec3(0.0f);
}
// The velocity steering asks for, before obstacle avoidance adjusts it.
Vec3 NavCrowd::desiredVelocity(NavAgentId id) const {
  const dtCrowdAgent* ag = impl_ ? impl_->Agent(id) : nullptr;
  return ag ? ToVec3(ag->dvel) : Vec3(0.0f);
}
float NavCrowd::heading(NavAgentId id) const {
  const AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  return s ? s->heading : 0.0f;
}
// Without a destination this is the agent's own position, and for an unknown id the origin.
Vec3 NavCrowd::destination(NavAgentId id) const {
  const AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  return s && s->hasDestination ? s->destination : position(id);
}

bool NavCrowd::hasPath(NavAgentId id) const {
  const AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  if (!s || !s->hasDestination) return false;
  // Slot already matched the id, so Agent cannot return null here. A target Detour failed to plan
  // for counts as no path, even though hasDestination is still set.
  const unsigned char state = impl_->Agent(id)->targetState;
  return state == DT_CROWDAGENT_TARGET_VALID || IsPending(state);
}

bool NavCrowd::pathPending(NavAgentId id) const {
  const AgentSlot* s = impl_ ? impl_->Slot(id) : nullptr;
  return s && s->hasDestination && IsPending(impl_->Agent(id)->targetState);
}

// Known while planning is still under way, because SetDestination settled reachable beforehand.
NavPathStatus NavCrowd::pathStatus(NavAgentId id) const {
  if (!hasPath(id)) return NavPathStatus::Invalid;
  return impl_->Slot(id)->reachable ? NavPathStatus::Complete : NavPathStatus::Partial;
}

float NavCrowd::remainingDistance(NavAgentId id) const {
  if (!hasPath(id)) return 0;
  // Tested before the corners, which do not describe the new path yet and could read as arrived.
  if (pathPending(id)) return std::numeric_limits<float>::infinity();
  const dtCrowdAgent& ag = *impl_->Agent(id);
  const float corners = CornerDistance(ag);
  // Corners are at hand and cheap; the full search runs only when they stop short of the end.
  return corners >= 0 ? corners : impl_->PathDistance(ag, *impl_->Slot(id));
}

bool NavCrowd::isOnNavMesh(NavAgentId id) const {
  const dtCrowdAgent* ag = impl_ ? impl_->Agent(id) : nullptr;
  return ag && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

// Caps the speeds, lets Detour move everyone, then turns the facings. The caps must be set first
// because the step reads them. The negated test also turns away a NaN dt.
void NavCrowd::Update(float dt) {
  if (!valid() || !(dt > 0)) return;
  Impl& m = *impl_;
  for (size_t i = 0; i < m.slots.size(); ++i) {
    AgentSlot& s = m.slots[i];
    if (!s.used) continue;
    const int index = static_cast<int>(i);
    const dtCrowdAgentParams detour = m.DetourParams(s.params, m.SpeedCap(s, *m.crowd->getAgent(index)));
    m.crowd->updateAgentParameters(index, &detour);
  }
  m.crowd->update(dt, nullptr);
  // A second pass, since the facing follows the velocity this step has just produced.
  for (size_t i = 0; i < m.slots.size(); ++i) {
    AgentSlot& s = m.slots[i];
    if (s.used) m.Turn(s, *m.crowd->getAgent(static_cast<int>(i)), dt);
  }
}

}  // namespace engine
