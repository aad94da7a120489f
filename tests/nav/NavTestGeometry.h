#pragma once
// Small levels for the navigation tests, built from boxes and floor quads.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "engine/nav/Navigation.h"

namespace navtest {

using engine::Vec3;

struct Soup {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::vector<std::uint8_t> areas;

  // Horizontal rectangle at height y, facing up.
  void Floor(float x0, float z0, float x1, float z1, float y = 0, std::uint8_t area = engine::kNavAreaWalkable) {
    const int b = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {Vec3(x0, y, z0), Vec3(x1, y, z0), Vec3(x1, y, z1), Vec3(x0, y, z1)});
    // Counter-clockwise seen from above so the normal points up.
    indices.insert(indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    areas.insert(areas.end(), {area, area});
  }

  // Axis-aligned box: top and four sides (the bottom is never walked on).
  void Box(const Vec3& lo, const Vec3& hi) {
    Floor(lo.x, lo.z, hi.x, hi.z, hi.y);
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                       {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[4][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
      const int b = static_cast<int>(vertices.size());
      for (int k : f) vertices.push_back(c[k]);
      indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      areas.insert(areas.end(), {engine::kNavAreaWalkable, engine::kNavAreaWalkable});
    }
  }

  engine::NavGeometry View() const { return {vertices, indices, areas}; }
};

// A 20 m floor (x, z in -10..10) cut by a wall along z = 0 from x = -10 to
// x = 4, so crossing it means walking round its end, plus a 4 m island at
// x 14..18 that no path reaches.
inline constexpr float kWallEndX = 4.0f;
inline constexpr float kWallHalfThickness = 0.25f;
inline Soup WallAndIsland() {
  Soup s;
  s.Floor(-10, -10, 10, 10);
  s.Box(Vec3(-10, 0, -kWallHalfThickness), Vec3(kWallEndX, 2, kWallHalfThickness));
  s.Floor(14, -2, 18, 2);
  return s;
}

inline bool InsideWall(const Vec3& p) {
  return p.x < kWallEndX && p.z > -kWallHalfThickness && p.z < kWallHalfThickness;
}

// Warnings and errors logged during a test.
struct LogCapture : testsupport::LogCapture {
  LogCapture() : testsupport::LogCapture(engine::LogLevel::Warning) {}
};

// A fresh directory under the system temp dir, removed afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("longshot-nav-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

}  // namespace navtest
