#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

LONGSHOT_COMPONENT(CharacterController);

namespace {
const Vec3 kUp{0, 1, 0};
constexpr int kSlideIterations = 4;
}  // namespace

void CharacterController::Reflect(FieldVisitor& v) {
  v.Field("height", height);
  v.Field("radius", radius);
  v.Field("center", center);
  v.Field("stepOffset", stepOffset);
  v.Field("slopeLimit", slopeLimit);
  v.Field("skinWidth", skinWidth);
  v.Field("collisionMask", collisionMask);
  // State, for the console and tests.
  v.Field("isGrounded", grounded_);
}

void CharacterController::Start() { SyncCollider(); }

void CharacterController::SyncCollider() {
  if (auto* c = node().GetComponent<CapsuleCollider>()) {
    if (c->height != height) c->height = height;
    if (c->radius != radius) c->radius = radius;
    if (c->center != center) c->center = center;
  }
}

CharacterController::Capsule CharacterController::At(const Vec3& foot) const {
  const float r = std::max(radius, 0.01f);
  const float half = std::max(height * 0.5f, r);
  const Vec3 mid = foot + center;
  return {mid - kUp * (half - r), mid + kUp * (half - r)};
}

bool CharacterController::Sweep(const Vec3& foot, const Vec3& dir, float distance, Hit* out) const {
  const Capsule c = At(foot);
  RaycastHit hit;
  // Swept a skin thinner than the body: a sweep ignores what it starts in,
  // so the body resting against the floor or a wall must not count as in it.
  // The controller's own scene is asked, whichever scene is active.
  const float castRadius = std::max(radius - skinWidth, 0.01f);
  PhysicsScene& physics = PhysicsScene::Of(node().scene());
  if (!physics.CapsuleCast(c.p1, c.p2, castRadius, dir, distance, hit, collisionMask.bits, QueryTriggers::Ignore))
    return false;
  out->distance = hit.distance;
  out->point = hit.point;
  out->normal = glm::length(hit.normal) > 0 ? glm::normalize(hit.normal) : -dir;
  return true;
}

// Whether a contact below the body is ground to stand on. A sweep's normal
// at an edge points from the edge to the capsule, however level the top
// beside it; so a steep contact is looked at once more, straight down just
// inside the edge, where the surface itself answers.
bool CharacterController::Walkable(const Hit& hit, const Vec3& foot, float* groundY) const {
  const float minCos = std::cos(glm::radians(slopeLimit));
  if (hit.normal.y >= minCos) {
    *groundY = hit.point.y;
    return true;
  }
  if (hit.normal.y <= 0) return false;
  Vec3 inward(foot.x - hit.point.x, 0, foot.z - hit.point.z);
  if (glm::length(inward) > 1e-5f) inward = glm::normalize(inward);
  // Just past the edge, away from the capsule: the top the edge belongs to.
  const Vec3 from = hit.point - inward * 0.02f + kUp * 0.05f;
  RaycastHit top;
  PhysicsScene& physics = PhysicsScene::Of(node().scene());
  if (!physics.Raycast(from, -kUp, 0.1f, top, collisionMask.bits, QueryTriggers::Ignore)) return false;
  if (top.normal.y < minCos) return false;
  *groundY = top.point.y;
  return true;
}

// Moves along `delta`; on a hit, goes up to the contact less the skin and
// carries on with what is left of the move along the surface. Moving across
// (`level`), whatever is met is a wall: rising is the step's business, or
// an edge met low on the capsule's round bottom would lift it onto any
// height.
Vec3 CharacterController::Slide(Vec3 foot, Vec3 delta, bool level, int* flags) const {
  for (int i = 0; i < kSlideIterations; ++i) {
    const float length = glm::length(delta);
    if (length < 1e-5f) break;
    const Vec3 dir = delta / length;
    Hit hit;
    if (!Sweep(foot, dir, length + skinWidth, &hit)) {
      foot += delta;
      break;
    }
    const float travel = std::max(hit.distance - skinWidth, 0.0f);
    foot += dir * travel;
    Vec3 n = hit.normal;
    if (level) {
      *flags |= kSides;
      n.y = 0;
      if (glm::length(n) < 1e-5f) break;
      n = glm::normalize(n);
    } else {
      *flags |= n.y < 0 ? kAbove : kBelow;
    }
    const Vec3 rest = delta - dir * travel;
    delta = rest - n * glm::dot(rest, n);
  }
  return foot;
}

Vec3 CharacterController::Descend(Vec3 foot, float distance, int* flags, bool* landed, float* groundY) const {
  Hit hit;
  if (!Sweep(foot, -kUp, distance + skinWidth, &hit)) return foot - kUp * distance;
  foot -= kUp * std::max(hit.distance - skinWidth, 0.0f);
  if (Walkable(hit, foot, groundY)) {
    *flags |= kBelow;
    *landed = true;
  } else {
    *flags |= kSides;
  }
  return foot;
}

// Up by the step height first (only from the ground, only when walking),
// across, then down again by it: a step lower than that is walked onto.
Vec3 CharacterController::TryMove(const Vec3& from, const Vec3& motion, float step, int* flags, bool* landed,
                                  float* groundY) const {
  Vec3 foot = from;
  const float up = step + std::max(motion.y, 0.0f);
  if (up > 0) foot = Slide(foot, kUp * up, false, flags);
  const float lifted = foot.y - from.y;
  foot = Slide(foot, Vec3(motion.x, 0, motion.z), true, flags);
  const float down = std::max(-motion.y, 0.0f) + std::min(step, lifted);
  if (down > 0) foot = Descend(foot, down, flags, landed, groundY);
  return foot;
}

int CharacterController::Move(const Vec3& motion) {
  SyncCollider();
  const Vec3 from = node().position();
  if (!(std::isfinite(motion.x) && std::isfinite(motion.y) && std::isfinite(motion.z))) return flags_ = kNone;
  const bool walking = glm::length(Vec3(motion.x, 0, motion.z)) > 1e-5f;
  const float step = grounded_ && walking ? stepOffset + skinWidth : 0.0f;
  int flags = kNone;
  bool landed = false;
  float groundY = from.y;
  Vec3 foot = TryMove(from, motion, step, &flags, &landed, &groundY);
  // Perched on the edge of something higher than a step: that was no step.
  if (step > 0 && landed && groundY > from.y + stepOffset + 1e-3f) {
    flags = kNone;
    landed = false;
    foot = TryMove(from, motion, 0, &flags, &landed, &groundY);
  }
  // Standing on the ground is touching it, not only falling onto it: a
  // short probe keeps a walker on flat ground grounded between frames.
  if (!landed && motion.y <= 0) {
    Hit hit;
    if (Sweep(foot, -kUp, skinWidth * 2 + 1e-3f, &hit) && Walkable(hit, foot, &groundY)) {
      landed = true;
      flags |= kBelow;
    }
  }
  grounded_ = landed;
  flags_ = flags;
  node().SetPosition(foot);
  const float dt = Engine::Current() ? Time().deltaTime : 0;
  velocity_ = dt > 0 ? (foot - from) / dt : Vec3(0);
  return flags;
}

}  // namespace engine
