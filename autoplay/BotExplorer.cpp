/*
 * Keeps a flat grid of visited flags around a start point and picks the next cell to walk to.
 * Reset must come first, as it sizes the grid that Next indexes. Visit marks the ground passed and
 * GiveUp a goal that failed; Next does not mark the cell it returns, so it may offer the same one
 * again until one of them does.
 */
#include "autoplay/BotExplorer.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/nav/Navigation.h"

void BotExplorer::Reset(const engine::Vec3& centre) {
  const float half = kCell * kCellsPerSide / 2;
  origin_ = engine::Vec3(centre.x - half, centre.y, centre.z - half);
  visited_.assign(size_t(kCellsPerSide * kCellsPerSide), 0);
}

engine::Vec3 BotExplorer::Centre(int i, int j) const {
  return {origin_.x + (float(i) + 0.5f) * kCell, origin_.y, origin_.z + (float(j) + 0.5f) * kCell};
}

bool BotExplorer::CellOf(const engine::Vec3& p, int* i, int* j) const {
  *i = int(std::floor((p.x - origin_.x) / kCell));
  *j = int(std::floor((p.z - origin_.z) / kCell));
  return *i >= 0 && *j >= 0 && *i < kCellsPerSide && *j < kCellsPerSide;
}

void BotExplorer::Visit(const engine::Vec3& position) {
  if (visited_.empty()) return;
  const int reach = int(std::ceil(kSeenRadius / kCell));
  int ci, cj;
  // The result is not needed: outside the grid the indices run out of range and the loop skips
  // those cells.
  CellOf(position, &ci, &cj);
  for (int j = cj - reach; j <= cj + reach; ++j)
    for (int i = ci - reach; i <= ci + reach; ++i) {
      if (i < 0 || j < 0 || i >= kCellsPerSide || j >= kCellsPerSide) continue;
      const engine::Vec3 c = Centre(i, j);
      // From a cell's centre this marks the cell and its four side neighbours, 10 m off; the
      // diagonal ones, 14.1 m off, are left as they were.
      if (std::hypot(c.x - position.x, c.z - position.z) <= kSeenRadius) visited_[size_t(Index(i, j))] = 1;
    }
}

void BotExplorer::GiveUp(const engine::Vec3& goal) {
  int i, j;
  if (!visited_.empty() && CellOf(goal, &i, &j)) visited_[size_t(Index(i, j))] = 1;
}

bool BotExplorer::Next(const engine::NavMesh& mesh, const engine::Vec3& from, const engine::Vec3& viewDir,
                       engine::Vec3* goal) {
  engine::Vec3 ahead(viewDir.x, 0, viewDir.z);
  if (glm::length(ahead) > 1e-4f) ahead = glm::normalize(ahead);
  // Nearest first, ahead of the view before behind it; cells off the mesh
  // are marked visited once found out.
  for (;;) {
    int best = -1;
    float bestScore = 1e30f;
    for (int j = 0; j < kCellsPerSide; ++j)
      for (int i = 0; i < kCellsPerSide; ++i) {
        if (visited_[size_t(Index(i, j))]) continue;
        engine::Vec3 to = Centre(i, j) - from;
        to.y = 0;
        const float d = glm::length(to);
        const float facing = d > 1e-3f ? glm::dot(to / d, ahead) : 1.0f;
        // Facing runs from 1 ahead to -1 behind, so a cell 40 m ahead scores 20 and beats one 10 m
        // behind, which scores 30.
        const float score = d - 20.0f * facing;
        if (score < bestScore) {
          bestScore = score;
          best = Index(i, j);
        }
      }
    if (best < 0) return false;
    const int bi = best % kCellsPerSide, bj = best / kCellsPerSide;
    engine::Vec3 c = Centre(bi, bj);
    // The grid is flat, so the mesh is searched at the walker's height, not the start's.
    c.y = from.y;
    if (auto s = mesh.SamplePosition(c, kCell * 0.5f)) {
      *goal = s->position;
      return true;
    }
    // Each pass that finds no goal marks one cell, so the loop must end.
    visited_[size_t(best)] = 1;
  }
}
