#pragma once
// Where to go when nothing is known: the ground around the start is cut
// into square cells; the ones the bot has walked near are visited, and the
// next goal is the nearest unvisited cell on the navigation mesh, with
// cells ahead of the view preferred (a mission starts facing its targets).
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class NavMesh;
}

class BotExplorer {
 public:
  static constexpr float kCell = 10;       // metres
  static constexpr int kCellsPerSide = 24;  // the grid covers 240 m around the start
  static constexpr float kSeenRadius = 14;  // cells this near the bot count as visited

  void Reset(const engine::Vec3& centre);
  void Visit(const engine::Vec3& position);
  // Marks a goal that could not be reached, so it is not chosen again.
  void GiveUp(const engine::Vec3& goal);
  // The next place to go, on the mesh; false when every cell is visited.
  bool Next(const engine::NavMesh& mesh, const engine::Vec3& from, const engine::Vec3& viewDir,
            engine::Vec3* goal);

 private:
  int Index(int i, int j) const { return j * kCellsPerSide + i; }
  engine::Vec3 Centre(int i, int j) const;
  bool CellOf(const engine::Vec3& p, int* i, int* j) const;

  engine::Vec3 origin_{0};  // corner of cell (0, 0)
  std::vector<char> visited_;
};
