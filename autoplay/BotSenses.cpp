/*
 * Builds lists of enemies seen and sounds heard from the scene's nodes tagged "Enemy". Attach
 * collects the bodies and their parts; Look then tests them against the camera's view and with
 * rays, and Listen goes through the sound sources on the active bodies. Look and Listen each empty
 * their own list first, so a pointer into it, such as Nearest returns, lasts only until the next
 * call. A body added after Attach stays unknown until Attach runs again.
 */
#include "autoplay/BotSenses.h"

#include <glm/geometric.hpp>

#include "contracts/PhysicsLayers.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace {

// What stops the eye: the world, breakable objects and soldiers. The
// player's own colliders are not in the way of its camera.
constexpr uint32_t kSightMask =
    PhysicsLayers::Mask({PhysicsLayers::kWorld, PhysicsLayers::kBreakable, PhysicsLayers::kSoldiers}).bits;
constexpr float kHeardRangeCap = 120;

void CollectTagged(engine::Node& n, std::string_view tag, std::vector<engine::Node*>& out) {
  if (n.tag == tag) {
    out.push_back(&n);
    return;  // a soldier's parts are not soldiers of their own
  }
  for (int i = 0; i < n.childCount(); ++i) CollectTagged(*n.child(i), tag, out);
}

engine::Node* FindNamed(engine::Node& n, std::string_view name) {
  if (n.name() == name) return &n;
  for (int i = 0; i < n.childCount(); ++i)
    if (engine::Node* f = FindNamed(*n.child(i), name)) return f;
  return nullptr;
}

// A standing figure: a fallen one has tipped over onto its side, or lies
// in a heap with its head near the ground.
bool Upright(const engine::Node& body, const engine::Node* head) {
  // up().y is the cosine of the lean, so 0.7 allows a tilt of about 45 degrees.
  if (body.up().y < 0.7f) return false;
  return !head || head->position().y - body.position().y > 1.0f;
}

}  // namespace

void BotSenses::Attach(engine::Scene& scene, engine::Node* self) {
  self_ = self;
  candidates_.clear();
  std::vector<engine::Node*> bodies;
  for (int i = 0; i < scene.rootCount(); ++i) CollectTagged(*scene.root(i), "Enemy", bodies);
  for (engine::Node* b : bodies)
    candidates_.push_back({b, FindNamed(*b, "Head"), FindNamed(*b, "Chest"), FindNamed(*b, "Hips")});
  sources_.clear();
  // No count can be -1, so the next Listen gathers the sources anew.
  activeCountAtRefresh_ = -1;
}

bool BotSenses::Visible(const engine::Camera& camera, const engine::Vec3& eye, engine::Node* body,
                        engine::Node* part, float* distance) const {
  if (!part || !part->activeInHierarchy()) return false;
  const engine::Vec3 p = part->position();
  const engine::Vec3 v = camera.WorldToViewportPoint(p);
  // The picture spans 0 to 1 both ways, and z is the depth in front of the camera.
  if (v.z <= 0 || v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return false;
  const engine::Vec3 to = p - eye;
  const float d = glm::length(to);
  if (d < 1e-3f || d > kSightRange) return false;
  engine::RaycastHit hit;
  // The ray runs half a metre past the part, so a collider surface a little deeper than the part's
  // own point is still met. A ray that meets nothing counts as not seen.
  if (!engine::Physics::Raycast(eye, to / d, d + 0.5f, hit, kSightMask, engine::QueryTriggers::Ignore)) return false;
  // Any collider of the same body will do, so an arm held before the chest does not hide it.
  if (!hit.node || !(hit.node == body || hit.node->IsDescendantOf(body))) return false;
  *distance = d;
  return true;
}

void BotSenses::Look(const engine::Camera& camera) {
  seen_.clear();
  const engine::Vec3 eye = camera.node().position();
  for (const Candidate& c : candidates_) {
    engine::Node* body = c.body.get();
    if (!body || !body->activeInHierarchy() || !Upright(*body, c.head.get())) continue;
    SeenEnemy e;
    e.body = body;
    float d = 0;
    e.headVisible = Visible(camera, eye, body, c.head.get(), &d);
    if (e.headVisible) e.head = c.head.get()->position();
    if (Visible(camera, eye, body, c.chest.get(), &d)) {
      e.chest = c.chest.get()->position();
    } else if (Visible(camera, eye, body, c.hips.get(), &d)) {
      e.chest = c.hips.get()->position();
    } else if (e.headVisible) {
      // Only the head shows, as over a wall, so it stands in for the body point and the enemy is
      // still reported.
      e.chest = e.head;
      d = glm::distance(eye, e.head);
    } else {
      continue;
    }
    e.distance = d;
    seen_.push_back(e);
  }
}

int BotSenses::ActiveCount() const {
  int active = 0;
  for (const Candidate& c : candidates_)
    if (engine::Node* b = c.body.get()) active += b->activeInHierarchy() ? 1 : 0;
  return active;
}

void BotSenses::RefreshSources() {
  const int active = ActiveCount();
  // Gathering searches below each active body, so it is done only when their number changes.
  if (active == activeCountAtRefresh_) return;
  // Soldiers make their sound sources when they wake, so the list follows
  // the set of soldiers on the field.
  activeCountAtRefresh_ = active;
  sources_.clear();
  std::vector<engine::AudioSource*> found;
  for (const Candidate& c : candidates_)
    if (engine::Node* b = c.body.get(); b && b->activeInHierarchy()) b->GetComponentsInChildren(found);
  for (engine::AudioSource* s : found) sources_.emplace_back(s);
}

void BotSenses::Listen(const engine::Vec3& ear) {
  RefreshSources();
  heard_.clear();
  for (const auto& ref : sources_) {
    engine::AudioSource* s = ref.get();
    // A spatialBlend of zero is a sound without a place, which gives no direction to turn to.
    if (!s || !s->enabled() || !s->node().activeInHierarchy() || s->spatialBlend <= 0 || !s->isPlaying()) continue;
    const engine::Vec3 p = s->node().position();
    const float d = glm::distance(ear, p);
    // The shorter reach wins: a source reaching 300 m is heard to 120 m, one reaching 20 m only to
    // 20 m. Walls in between make no difference.
    if (d > std::min(s->maxDistance, kHeardRangeCap)) continue;
    engine::Node* from = &s->node();
    while (from && from->tag != "Enemy") from = from->parent();
    // Each playing source adds its own entry, so one soldier may be listed several times.
    heard_.push_back({from ? from : &s->node(), p, d});
  }
}

const SeenEnemy* BotSenses::Nearest() const {
  const SeenEnemy* best = nullptr;
  for (const SeenEnemy& e : seen_)
    if (!best || e.distance < best->distance) best = &e;
  return best;
}
