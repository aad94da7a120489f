#pragma once
// The bot's legs: a path over the navigation mesh to a goal, followed corner
// by corner. It says which way to face and whether to walk; it notices when
// the body makes no headway (a crate corner, another soldier in the way)
// and then tries a fresh path, and gives the goal up if that does not help.
#include <vector>

#include "engine/core/Math.h"
#include "engine/nav/Navigation.h"

class BotLegs {
 public:
  // A path from `from` to `goal`; false when the mesh has none (the goal is
  // off the mesh, on another island, or there is no mesh).
  bool GoTo(const engine::NavMesh& mesh, const engine::Vec3& from, const engine::Vec3& goal, double now);
  void Stop() { active_ = false; }
  bool active() const { return active_; }
  bool stuck() const { return stuck_; }
  const engine::Vec3& goal() const { return goal_; }

  // Advances along the path from the body's position; returns the
  // horizontal direction to walk (zero when there is nothing to walk).
  engine::Vec3 Steer(const engine::NavMesh& mesh, const engine::Vec3& feet, double now);
  // Set when the goal was reached (within a metre) on the last Steer.
  bool arrived() const { return arrived_; }

 private:
  engine::NavPath path_;
  size_t next_ = 0;
  engine::Vec3 goal_{0};
  bool active_ = false;
  bool arrived_ = false;
  bool stuck_ = false;
  int repaths_ = 0;
  engine::Vec3 progressAt_{0};
  double progressTime_ = 0;
};
