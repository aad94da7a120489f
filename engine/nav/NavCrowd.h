#pragma once
// A crowd of agents walking a NavMesh: each follows a path to its destination,
// accelerates and brakes within its limits, turns its facing toward where it
// goes, and steers around the other agents.
//
// Agents are addressed by NavAgentId; an id outlives its agent safely: after
// RemoveAgent every call with it does nothing and reads back defaults.
//
// Paths are planned over the next Update calls (pathPending) but SetDestination
// already knows whether the destination can be reached, so hasPath() and
// pathStatus() are meaningful the moment it returns.
#include "engine/nav/Navigation.h"

#include <cstdint>
#include <memory>

namespace engine {

struct NavAgentParams {
  float radius = 0.4f;         // must not exceed the crowd's maxAgentRadius
  float height = 1.8f;
  float speed = 3.5f;          // m/s top speed along the path; 0 holds the agent in place
  float acceleration = 8.0f;   // m/s², used for speeding up, braking and swerving
  float angularSpeed = 120.0f; // degrees/s the facing turns toward the direction of travel
  float stoppingDistance = 0;  // stop this far (along the path) short of the destination
  bool autoBraking = true;     // ease off to stop at stoppingDistance instead of overshooting
  bool avoidance = true;       // steer around other agents; when off, others still avoid this one
  bool operator==(const NavAgentParams&) const = default;
};

struct NavAgentId {
  int slot = -1;
  std::uint32_t generation = 0;
  bool valid() const { return slot >= 0; }
  bool operator==(const NavAgentId&) const = default;
};

class NavCrowd {
 public:
  // The mesh must outlive the crowd; rebuild the crowd when the mesh changes.
  explicit NavCrowd(const NavMesh& mesh, int maxAgents = 128, float maxAgentRadius = 1.0f);
  ~NavCrowd();
  NavCrowd(NavCrowd&&) noexcept;
  NavCrowd& operator=(NavCrowd&&) noexcept;

  bool valid() const;
  int agentCount() const;

  // The agent starts on the mesh point nearest to position (within about its
  // height and twice its radius); found none, it is kept but stays off the
  // mesh (isOnNavMesh false) and does not move. Full crowd: invalid id.
  NavAgentId AddAgent(const Vec3& position, const NavAgentParams& params, float headingDegrees = 0);
  void RemoveAgent(NavAgentId id);
  bool Contains(NavAgentId id) const;

  const NavAgentParams& params(NavAgentId id) const;
  void SetParams(NavAgentId id, const NavAgentParams& params);

  // False when the destination is not near the mesh or the agent is off it.
  // A destination on another island is accepted: the agent walks as close as
  // the mesh allows and pathStatus() says Partial.
  bool SetDestination(NavAgentId id, const Vec3& destination);
  void ResetPath(NavAgentId id);
  // Stop brakes with the agent's acceleration and holds it; the destination
  // and path are kept for Resume.
  void Stop(NavAgentId id);
  void Resume(NavAgentId id);
  bool isStopped(NavAgentId id) const;
  // Moves the agent to the mesh point nearest position at once, with zero
  // velocity and no destination. False (and no move) when none is near.
  bool Warp(NavAgentId id, const Vec3& position);
  void SetHeading(NavAgentId id, float yawDegrees);

  Vec3 position(NavAgentId id) const;
  Vec3 velocity(NavAgentId id) const;
  Vec3 desiredVelocity(NavAgentId id) const;  // what the path asks for, before avoidance and inertia
  float heading(NavAgentId id) const;         // yaw in degrees, 0 facing +z, 90 facing +x
  Vec3 destination(NavAgentId id) const;      // snapped to the mesh
  // From an accepted SetDestination until ResetPath or Warp, arrival included.
  bool hasPath(NavAgentId id) const;
  bool pathPending(NavAgentId id) const;
  NavPathStatus pathStatus(NavAgentId id) const;  // Invalid without a path
  // Along the path to the destination (or to the nearest reachable point of a
  // partial path); 0 without a path, infinity while the path is pending.
  float remainingDistance(NavAgentId id) const;
  bool isOnNavMesh(NavAgentId id) const;

  // Advances every agent by dt seconds of game time; dt <= 0 does nothing.
  void Update(float dt);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
