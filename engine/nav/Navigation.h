#pragma once
// Navigation mesh: the walkable surface of a level, voxelised from its static
// triangles and turned into convex polygons, plus the queries the game asks of
// it (paths, nearest walkable point, walkability of a straight line).
//
// The mesh is built in square tiles so a mission-sized map stays inside the
// vertex and polygon limits of one tile and the tiles can be built on several
// threads. A build takes long enough to hurt a scene load, so the built data is
// cached on disk under a key that covers the geometry, the settings and the
// builder's own version; an unchanged level loads its mesh instead.
//
// Heights: polygons float roughly one cell height above the triangles they were
// built from, so every point handed in is snapped to the mesh with a search box
// (queryExtents) instead of being trusted as is.
//
// Queries share scratch buffers: call them from the game thread only.
#include "engine/core/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

// How the voxel floor is cut into regions before polygons are made. Watershed
// gives the best polygons and is the slowest; Monotone is fastest but makes
// long thin polygons; Layers sits between them.
enum class NavPartition { Watershed, Monotone, Layers };

struct NavMeshBuildSettings {
  float cellSize = 0.2f;          // metres; a third to a half of agentRadius keeps corners tight
  float cellHeight = 0.2f;        // metres
  float agentRadius = 0.4f;       // walls are kept this far from the mesh edge
  float agentHeight = 1.8f;       // lower headroom is not walkable
  float agentMaxClimb = 0.45f;    // ledges up to this height are stepped over
  float agentMaxSlope = 45.0f;    // degrees; steeper triangles are not walkable
  float regionMinSize = 8.0f;     // cells per side; smaller patches are dropped
  float regionMergeSize = 20.0f;  // cells per side; smaller regions merge into neighbours
  float edgeMaxLength = 12.0f;    // metres; 0 leaves long edges alone
  float edgeMaxError = 1.3f;      // cells; how far a simplified outline may stray
  int vertsPerPoly = 6;           // 3..6
  float detailSampleDistance = 6.0f;  // cells; below 0.9 no height detail is sampled
  float detailSampleMaxError = 1.0f;  // cell heights
  int tileSize = 128;             // cells per tile side
  NavPartition partition = NavPartition::Watershed;
  int buildThreads = 0;           // tiles built in parallel; 0 picks up to 8 from the hardware
};

// Area ids painted per triangle. 0 is never walked (roofs, water, props the
// designers want avoided); every other id up to kNavMaxArea is walkable and
// can be given its own travel cost.
inline constexpr std::uint8_t kNavAreaNotWalkable = 0;
inline constexpr std::uint8_t kNavAreaWalkable = 1;
inline constexpr std::uint8_t kNavMaxArea = 63;

// Vertices farther than this from the origin on any axis (metres), or not
// finite, are left out of a build: Recast's cell numbers would overflow.
inline constexpr float kNavMaxCoordinate = 100000.0f;

// A triangle soup. Indices are three per triangle into vertices; areas is
// either empty (everything kNavAreaWalkable) or one id per triangle.
struct NavGeometry {
  std::span<const Vec3> vertices;
  std::span<const int> indices;
  std::span<const std::uint8_t> areas;
};

enum class NavPathStatus {
  Complete,  // the path ends at the requested end
  Partial,   // the end cannot be reached (another island); the path ends as near as it gets
  Invalid,   // no path: start or end is not near the mesh, or there is no mesh
};

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  // start first, then each turn, then the end (snapped to the mesh)
  float Length() const;
};

struct NavSample {
  Vec3 position{0.0f};  // on the mesh surface
  float distance = 0;   // from the queried point
};

struct NavRaycastHit {
  bool hit = false;     // the line leaves the walkable surface before its end
  Vec3 position{0.0f};  // where it leaves, or the end when nothing was hit
  Vec3 normal{0.0f};    // of the boundary edge that was hit, horizontal
  float distance = 0;   // horizontal distance from the start to position
};

enum class NavCacheOutcome {
  Built,    // no cache file; built and written
  Loaded,   // loaded from the cache file
  Rebuilt,  // the cache file was damaged; built and written again
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(NavMesh&&) noexcept;
  NavMesh& operator=(NavMesh&&) noexcept;

  // Bad triangles (indices out of range, non-finite vertices) are skipped with
  // one log line; with nothing walkable the mesh comes back !valid().
  static NavMesh Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings = {});
  // Loads <cacheDir>/navmesh-<key>.bin when it holds this geometry's mesh,
  // otherwise builds and writes it there. A damaged file costs one warning.
  static NavMesh LoadOrBuild(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                             const std::filesystem::path& cacheDir,
                             NavCacheOutcome* outcome = nullptr);
  // The mesh shipped with the content for this geometry: <dir>/navmesh-<key>.bin
  // when present and sound. Never writes; an invalid mesh when there is none.
  static NavMesh LoadShipped(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                             const std::filesystem::path& dir);
  static std::uint64_t CacheKey(const NavGeometry& geometry, const NavMeshBuildSettings& settings);
  static std::filesystem::path CacheFile(const std::filesystem::path& cacheDir, std::uint64_t key);

  // The cache file's bytes; Deserialize accepts only what Serialize wrote for
  // the same key and reports why it refused in *error.
  std::vector<std::uint8_t> Serialize() const;
  static NavMesh Deserialize(std::span<const std::uint8_t> bytes, std::uint64_t expectedKey,
                             const NavMeshBuildSettings& settings, std::string* error);

  bool valid() const;
  std::uint64_t key() const;
  int tileCount() const;
  int polygonCount() const;
  const NavMeshBuildSettings& settings() const;

  // Half size of the box searched around a point to find the mesh under it.
  Vec3 queryExtents() const;
  void SetQueryExtents(const Vec3& halfExtents);
  // Travel cost per metre over an area (default 1); paths prefer cheap areas.
  void SetAreaCost(std::uint8_t area, float cost);
  float areaCost(std::uint8_t area) const;

  NavPath FindPath(const Vec3& start, const Vec3& end) const;
  // Same, into a caller-owned path so repeated queries do not allocate.
  NavPathStatus FindPath(const Vec3& start, const Vec3& end, NavPath& out) const;
  // Nearest point on the mesh no farther than maxDistance from point.
  std::optional<NavSample> SamplePosition(const Vec3& point, float maxDistance) const;
  // Walks the straight line start->end over the mesh surface (start snapped
  // to the mesh) and reports where it would leave the walkable area.
  NavRaycastHit Raycast(const Vec3& start, const Vec3& end) const;

  // The backend behind the mesh, for the navigation sources and for
  // benchmarks that compare against plain library calls.
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
