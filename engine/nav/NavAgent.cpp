/*
 * Ties a scene node to an agent in the navigation crowd. Join adds the agent at the node's place;
 * afterwards CatchUpWithNode carries outside changes of the node into the crowd, and WriteNode
 * carries the crowd's movement back. The stored transform version tells the two apart, so it is
 * taken again after each write. Without a mesh there is no crowd, and requests then do nothing or
 * return neutral values.
 */
#include "engine/nav/NavAgent.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavigationSystem.h"

namespace engine {

LONGSHOT_COMPONENT(NavAgent);

namespace {

// Below these the node is where the agent left it: only the crowd moved it.
constexpr float kMovedAcross = 0.01f;
constexpr float kMovedUpDown = 0.3f;  // the node may sit on the geometry, the agent on the mesh above

float YawOf(const Node& node) {
  const Vec3 f = node.forward();
  // Looking straight up or down leaves no horizontal direction, so the yaw falls back to 0.
  return std::fabs(f.x) + std::fabs(f.z) < 1e-6f ? 0.0f : glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

void NavAgent::Reflect(FieldVisitor& v) {
  v.Field("speed", speed);
  v.Field("acceleration", acceleration);
  v.Field("angularSpeed", angularSpeed);
  v.Field("stoppingDistance", stoppingDistance);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("baseOffset", baseOffset);
  v.Field("autoBraking", autoBraking);
  v.Field("avoidance", avoidance);
  v.Field("updatePosition", updatePosition);
  v.Field("updateRotation", updateRotation);
}

void NavAgent::OnEnable() { NavigationSystem::Of(scene()).Register(*this); }

void NavAgent::OnDisable() {
  if (system_) system_->Unregister(*this);
}

NavAgentParams NavAgent::Params() const {
  NavAgentParams p;
  p.radius = radius;
  p.height = height;
  p.speed = speed;
  p.acceleration = acceleration;
  p.angularSpeed = angularSpeed;
  p.stoppingDistance = stoppingDistance;
  p.autoBraking = autoBraking;
  p.avoidance = avoidance;
  return p;
}

// Null until the agent is registered and a mesh exists; the other methods rely on this one test.
NavCrowd* NavAgent::crowd() const {
  return system_ && system_->hasMesh() ? &system_->crowd() : nullptr;
}

void NavAgent::Join(NavCrowd& crowd) {
  pushed_ = Params();
  writtenHeading_ = YawOf(node());
  // The agent walks on the mesh and the node floats baseOffset above it: a node at height 2 with
  // offset 0.5 puts the agent at 1.5.
  id_ = crowd.AddAgent(node().position() - Vec3(0, baseOffset, 0), pushed_, writtenHeading_);
  writtenVersion_ = node().transformVersion();
}

void NavAgent::PushParams() {
  NavCrowd* c = crowd();
  const NavAgentParams now = Params();
  // pushed_ holds the values as set here, before the crowd clamps them, so an out-of-range field
  // is sent and warned about once and not on every call.
  if (c && !(now == pushed_)) {
    c->SetParams(id_, now);
    pushed_ = now;
  }
}

void NavAgent::CatchUpWithNode() {
  NavCrowd* c = crowd();
  // An unchanged version means nobody has moved the node since WriteNode.
  if (!c || node().transformVersion() == writtenVersion_) return;
  writtenVersion_ = node().transformVersion();
  const Vec3 wanted = node().position() - Vec3(0, baseOffset, 0);
  const Vec3 at = c->position(id_);
  const bool moved = std::hypot(wanted.x - at.x, wanted.z - at.z) > kMovedAcross ||
                     std::fabs(wanted.y - at.y) > kMovedUpDown;
  if (updatePosition && moved) {
    // Path and goal are read before Warp, which drops them, and then requested again from the new
    // place.
    const bool hadDestination = c->hasPath(id_);
    const Vec3 goal = c->destination(id_);
    if (c->Warp(id_, wanted) && hadDestination) c->SetDestination(id_, goal);
  }
  writtenHeading_ = YawOf(node());
  c->SetHeading(id_, writtenHeading_);
}

void NavAgent::WriteNode() {
  NavCrowd* c = crowd();
  if (!c || !c->isOnNavMesh(id_)) return;
  if (updatePosition) {
    const Vec3 p = c->position(id_) + Vec3(0, baseOffset, 0);
    // Skips tiny differences, so an agent at rest does not keep changing the node's transform.
    if (glm::distance(p, node().position()) > 1e-5f) node().SetPosition(p);
  }
  const float heading = c->heading(id_);
  if (updateRotation && std::fabs(heading - writtenHeading_) > 1e-4f) {
    // Sets a pure yaw; pitch and roll on the node are lost.
    node().SetRotation(EulerDegrees(Vec3(0, heading, 0)));
    writtenHeading_ = heading;
  }
  writtenVersion_ = node().transformVersion();
}

bool NavAgent::SetDestination(const Vec3& point) {
  NavCrowd* c = crowd();
  if (!c) return false;
  // The path has to start where the node is now, so a move made this frame reaches the crowd
  // before the request.
  CatchUpWithNode();
  PushParams();
  return c->SetDestination(id_, point);
}

Vec3 NavAgent::destination() const {
  NavCrowd* c = crowd();
  return c && c->hasPath(id_) ? c->destination(id_) : node().position();
}

void NavAgent::ResetPath() {
  if (NavCrowd* c = crowd()) c->ResetPath(id_);
}

bool NavAgent::isStopped() const {
  NavCrowd* c = crowd();
  return c && c->isStopped(id_);
}

void NavAgent::Stop() {
  if (NavCrowd* c = crowd()) c->Stop(id_);
}

void NavAgent::Resume() {
  if (NavCrowd* c = crowd()) c->Resume(id_);
}

bool NavAgent::Warp(const Vec3& position) {
  NavCrowd* c = crowd();
  if (!c || !c->Warp(id_, position - Vec3(0, baseOffset, 0))) return false;
  // Writes the node at once, so code that reads it after the call sees the new place.
  WriteNode();
  return true;
}

float NavAgent::remainingDistance() const {
  NavCrowd* c = crowd();
  return c ? c->remainingDistance(id_) : 0.0f;
}

Vec3 NavAgent::velocity() const {
  NavCrowd* c = crowd();
  return c ? c->velocity(id_) : Vec3(0.0f);
}

Vec3 NavAgent::desiredVelocity() const {
  NavCrowd* c = crowd();
  return c ? c->desiredVelocity(id_) : Vec3(0.0f);
}

bool NavAgent::hasPath() const {
  NavCrowd* c = crowd();
  return c && c->hasPath(id_);
}

bool NavAgent::pathPending() const {
  NavCrowd* c = crowd();
  return c && c->pathPending(id_);
}

NavPathStatus NavAgent::pathStatus() const {
  NavCrowd* c = crowd();
  return c ? c->pathStatus(id_) : NavPathStatus::Invalid;
}

bool NavAgent::isOnNavMesh() const {
  NavCrowd* c = crowd();
  return c && c->isOnNavMesh(id_);
}

}  // namespace engine
