#pragma once
// Backend internals of NavMesh, shared by the navigation sources and by the
// benchmark that measures the engine against plain library calls. Game code
// includes engine/nav/Navigation.h, never this.
#include "engine/nav/Navigation.h"

#include <array>
#include <string>

#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"

namespace engine {

inline constexpr int kNavMaxPathPolys = 1024;
inline constexpr int kNavMaxCorners = 256;
inline constexpr int kNavQueryNodes = 4096;
// Every walkable polygon carries this flag; Detour's filter rejects flag 0.
inline constexpr unsigned short kNavPolyFlagWalk = 1;

struct DetourMeshDeleter {
  void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct DetourQueryDeleter {
  void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

struct NavMesh::Impl {
  NavMeshBuildSettings settings;
  std::uint64_t key = 0;
  std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> query;
  dtQueryFilter filter;
  Vec3 extents{2.0f, 4.0f, 2.0f};
  // Scratch for queries; mutable state behind const queries, game thread only.
  std::array<dtPolyRef, kNavMaxPathPolys> polys{};
  std::array<float, kNavMaxCorners * 3> cornerVerts{};

  // Takes ownership of a mesh whose tiles are already added; creates the query.
  bool Adopt(dtNavMesh* built, std::string* error);
  dtPolyRef Nearest(const Vec3& point, const Vec3& halfExtents, Vec3* onMesh) const;
};

// Recast build of every tile; returns nullptr when nothing walkable came out.
dtNavMesh* BuildDetourMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings);

// Fast 64-bit hash for cache keys and the cache checksum; stable across runs.
std::uint64_t HashBytes(const void* data, size_t size, std::uint64_t seed);

inline const float* AsFloats(const Vec3& v) { return &v.x; }
inline Vec3 ToVec3(const float* f) { return Vec3(f[0], f[1], f[2]); }

}  // namespace engine
