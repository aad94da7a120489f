#pragma once
// A node that walks the scene's navigation mesh. While enabled the agent is a
// member of the scene's crowd (NavigationSystem): every frame, after Update
// and the sequences, the crowd moves it along its path and this component
// writes the node's position (and, while it moves, its yaw).
//
// Moving the node from outside (a spawner placing a soldier) teleports the
// agent there; a destination already given is kept. Turning the node from
// outside (a soldier turning in place to aim) becomes the agent's facing.
//
// The fields are read every frame, so game code may change speed or
// acceleration at any time.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/nav/NavCrowd.h"

namespace engine {

class NavigationSystem;

class NavAgent : public Component {
  LONGSHOT_COMPONENT_TYPE(NavAgent)
 public:
  float speed = 3.5f;           // m/s
  float acceleration = 8.0f;    // m/s²
  float angularSpeed = 120.0f;  // degrees/s
  float stoppingDistance = 0;   // metres short of the destination where it stops
  float radius = 0.5f;          // for avoidance; the mesh's own clearance is a build setting
  float height = 2.0f;
  float baseOffset = 0;         // how far the node's origin sits above the mesh surface
  bool autoBraking = true;      // slow down to stop at stoppingDistance
  bool avoidance = true;        // steer around other agents
  bool updatePosition = true;   // write the node's position
  bool updateRotation = true;   // write the node's yaw while moving

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // False when the point is not near the mesh or the agent is not on it.
  bool SetDestination(const Vec3& point);
  Vec3 destination() const;
  void ResetPath();
  bool isStopped() const;
  void Stop();
  void Resume();
  // Places the agent (and the node) on the mesh at position; drops the path.
  bool Warp(const Vec3& position);

  float remainingDistance() const;
  Vec3 velocity() const;
  Vec3 desiredVelocity() const;
  bool hasPath() const;
  bool pathPending() const;
  NavPathStatus pathStatus() const;
  bool isOnNavMesh() const;

 private:
  friend class NavigationSystem;
  NavAgentParams Params() const;
  // Joins a (new) crowd at the node's current pose.
  void Join(NavCrowd& crowd);
  // Takes over moves and turns others made to the node since the last write.
  void CatchUpWithNode();
  void PushParams();
  void WriteNode();
  NavCrowd* crowd() const;

  NavigationSystem* system_ = nullptr;
  NavAgentId id_;
  std::uint64_t writtenVersion_ = 0;
  float writtenHeading_ = 0;
  NavAgentParams pushed_;
};

}  // namespace engine
