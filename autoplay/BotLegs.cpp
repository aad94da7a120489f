/*
 * GoTo plans a complete path; Steer, called as the body moves, drops the corners passed and
 * returns the unit direction to the next one. Distances are horizontal only. Each Steer clears
 * arrived() before judging it anew, while stuck() stays set until the next GoTo.
 */
#include "autoplay/BotLegs.h"

#include <glm/geometric.hpp>

namespace {
constexpr float kCornerReach = 0.7f;   // metres: a corner this near counts as passed
constexpr float kGoalReach = 1.0f;
constexpr double kHeadwayTime = 1.5;   // seconds to cover kHeadway metres
constexpr float kHeadway = 0.6f;
constexpr int kRepathsBeforeGivingUp = 2;

float Flat(const engine::Vec3& a, const engine::Vec3& b) {
  const engine::Vec3 d = b - a;
  return std::sqrt(d.x * d.x + d.z * d.z);
}
}  // namespace

bool BotLegs::GoTo(const engine::NavMesh& mesh, const engine::Vec3& from, const engine::Vec3& goal, double now) {
  arrived_ = stuck_ = false;
  if (!mesh.valid()) return active_ = false;
  const engine::NavPathStatus status = mesh.FindPath(from, goal, path_);
  if (status != engine::NavPathStatus::Complete || path_.corners.empty()) return active_ = false;
  goal_ = goal;
  // The first corner is taken as the starting point, so walking aims at the second unless there is
  // only one.
  next_ = path_.corners.size() > 1 ? 1 : 0;
  active_ = true;
  repaths_ = 0;
  progressAt_ = from;
  progressTime_ = now;
  return true;
}

engine::Vec3 BotLegs::Steer(const engine::NavMesh& mesh, const engine::Vec3& feet, double now) {
  arrived_ = false;
  if (!active_) return engine::Vec3(0);
  while (next_ < path_.corners.size() && Flat(feet, path_.corners[next_]) < kCornerReach) ++next_;
  if (next_ >= path_.corners.size() || Flat(feet, path_.corners.back()) < kGoalReach) {
    active_ = false;
    arrived_ = true;
    return engine::Vec3(0);
  }
  // Measured straight from the last mark, so shuffling on the spot is no headway.
  if (Flat(feet, progressAt_) >= kHeadway) {
    progressAt_ = feet;
    progressTime_ = now;
  } else if (now - progressTime_ > kHeadwayTime) {
    // No headway: a fresh path from where the body stands, a few times.
    if (repaths_ >= kRepathsBeforeGivingUp || mesh.FindPath(feet, goal_, path_) != engine::NavPathStatus::Complete ||
        path_.corners.size() < 2) {
      active_ = false;
      stuck_ = true;
      return engine::Vec3(0);
    }
    // Only GoTo resets this count: a body held fast from 0 s gets fresh paths just after 1.5 s and
    // 3 s, and is given up after 4.5 s.
    ++repaths_;
    next_ = 1;
    progressAt_ = feet;
    progressTime_ = now;
  }
  // next_ is in range here: it passed the check above or was set to 1 on a path of at least two
  // corners.
  engine::Vec3 d = path_.corners[next_] - feet;
  d.y = 0;
  const float len = glm::length(d);
  return len > 1e-4f ? d / len : engine::Vec3(0);
}
