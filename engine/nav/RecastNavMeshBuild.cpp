// Recast pipeline: triangles -> voxel spans -> walkable regions -> polygon
// tiles. Tiles are independent, so they are built on worker threads and added
// to the Detour mesh in a fixed order; the result does not depend on timing.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "DetourAlloc.h"
#include "DetourNavMeshBuilder.h"
#include "Recast.h"
#include "engine/core/Log.h"
#include "engine/nav/DetourNavMeshImpl.h"

namespace engine {
namespace {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Recast reads vertices as packed floats");

// Keeps Recast's error messages; logged later on the calling thread.
class CollectingContext : public rcContext {
 public:
  // Passing true turns Recast's logging on; with it off, doLog would not be called and a failed
  // stage would leave no message.
  CollectingContext() : rcContext(true) {}
  std::string errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!errors.empty()) errors += "; ";
    errors.append(msg, static_cast<size_t>(len));
  }
};

// Recast allocates these objects with its own allocator, so each is released through the matching
// rcFree call. BuildTile holds them in unique_ptrs, which lets it return early at any stage
// without leaking.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The triangles that survived validation, with their areas after the slope test.
struct CleanGeometry {
  // Borrowed from the caller's NavGeometry, which must outlive this struct. Rejected triangles
  // leave their vertices in place, so the indices in tris need no renumbering.
  const float* verts = nullptr;
  int vertCount = 0;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
};

// Beyond this distance from the origin Recast's cell arithmetic leaves the
// range of an int (and no level is anywhere near it).
constexpr float kMaxCoordinate = kNavMaxCoordinate;
// Cells along one side of the whole grid: kept well inside an int.
constexpr double kMaxGridCells = 1 << 24;

bool FiniteVertex(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= kMaxCoordinate &&
         std::fabs(v.y) <= kMaxCoordinate && std::fabs(v.z) <= kMaxCoordinate;
}

// Copies the usable triangles, measures their bounds, then lets the slope test clear areas.
// Triangles too steep to walk stay in the list with a null area, because they still have to be
// voxelised as obstacles. Bad triangles and areas are skipped or clamped with a warning instead of
// failing the build.
CleanGeometry Clean(const NavGeometry& g, const NavMeshBuildSettings& s) {
  CleanGeometry out;
  out.verts = g.vertices.empty() ? nullptr : AsFloats(g.vertices[0]);
  out.vertCount = static_cast<int>(g.vertices.size());
  const size_t triCount = g.indices.size() / 3;
  const bool haveAreas = !g.areas.empty();
  if (g.indices.size() % 3 != 0) {
    Log::Warning("NavMesh: index count " + std::to_string(g.indices.size()) +
                 " is not a multiple of 3; the trailing indices are ignored");
  }
  if (haveAreas && g.areas.size() != triCount) {
    Log::Warning("NavMesh: " + std::to_string(g.areas.size()) + " areas for " +
                 std::to_string(triCount) + " triangles; triangles without an area are walkable");
  }
  size_t badTriangles = 0, badAreas = 0;
  out.tris.reserve(triCount * 3);
  out.areas.reserve(triCount);
  for (size_t t = 0; t < triCount; ++t) {
    const int* idx = &g.indices[t * 3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      // The && chain tests the index range before the vertex is read, so a bad index never reaches
      // g.vertices.
      ok = ok && idx[k] >= 0 && idx[k] < out.vertCount && FiniteVertex(g.vertices[idx[k]]);
    }
    if (!ok) {
      ++badTriangles;
      continue;
    }
    unsigned char area = kNavAreaWalkable;
    if (haveAreas && t < g.areas.size()) {
      area = g.areas[t];
      if (area > kNavMaxArea) {
        ++badAreas;
        area = kNavMaxArea;
      }
    }
    out.tris.insert(out.tris.end(), idx, idx + 3);
    out.areas.push_back(area);
  }
  if (badTriangles > 0) {
    Log::Warning("NavMesh: skipped " + std::to_string(badTriangles) +
                 " triangles with an index out of range or a vertex that is not finite or beyond " +
                 std::to_string(static_cast<int>(kMaxCoordinate)) + " m");
  }
  if (badAreas > 0) {
    Log::Warning("NavMesh: " + std::to_string(badAreas) + " triangles had an area id above " +
                 std::to_string(kNavMaxArea) + "; clamped");
  }
  if (out.tris.empty()) return out;

  for (int k = 0; k < 3; ++k) {
    // Bounds grow only from vertices that kept triangles use; a stray or non-finite vertex
    // elsewhere in the array cannot stretch the tile grid.
    out.bmin[k] = out.bmax[k] = out.verts[out.tris[0] * 3 + k];
  }
  for (int index : out.tris) {
    for (int k = 0; k < 3; ++k) {
      out.bmin[k] = std::min(out.bmin[k], out.verts[index * 3 + k]);
      out.bmax[k] = std::max(out.bmax[k], out.verts[index * 3 + k]);
    }
  }
  rcContext quiet(false);
  rcClearUnwalkableTriangles(&quiet, s.agentMaxSlope, out.verts, out.vertCount, out.tris.data(),
                             static_cast<int>(out.areas.size()), out.areas.data());
  return out;
}

rcConfig MakeConfig(const NavMeshBuildSettings& s) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = std::clamp(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON);
  cfg.tileSize = std::max(8, s.tileSize);
  // Spans near a tile edge need their neighbours for erosion and regions.
  cfg.borderSize = cfg.walkableRadius + 3;
  // The voxel grid of a tile carries the border on both sides: a tileSize of 64 with a radius of 2
  // cells has a border of 5 and a width of 74.
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
  cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  return cfg;
}

// One tile's work and result. A single worker fills it; data stays null and errors stays empty
// when the tile has nothing walkable. The data block comes from Detour's allocator and belongs to
// the job until AddTiles passes it on or frees it.
struct TileJob {
  int x = 0, y = 0;
  std::vector<int> triangles;  // indices into CleanGeometry's triangle list
  unsigned char* data = nullptr;
  int size = 0;
  std::string errors;
};

bool Partition(rcContext* ctx, const rcConfig& cfg, NavPartition partition,
               rcCompactHeightfield& chf) {
  switch (partition) {
    case NavPartition::Watershed:
      // Watershed grows regions from the distance field, so that has to be built first; the other
      // two methods do without it.
      return rcBuildDistanceField(ctx, chf) &&
             rcBuildRegions(ctx, chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
    case NavPartition::Monotone:
      return rcBuildRegionsMonotone(ctx, chf, cfg.borderSize, cfg.minRegionArea,
                                    cfg.mergeRegionArea);
    case NavPartition::Layers:
      return rcBuildLayerRegions(ctx, chf, cfg.borderSize, cfg.minRegionArea);
  }
  return false;
}

// Voxelises one tile's triangles and packs the resulting polygons as Detour
// tile data; an empty tile (nothing walkable) is not an error.
void BuildTile(const CleanGeometry& geo, const rcConfig& base, const NavMeshBuildSettings& s,
               TileJob& job) {
  // Each tile has its own context because tiles run on several threads at once and the error
  // string is not locked.
  CollectingContext ctx;
  rcConfig cfg = base;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // The box is the tile plus its border on each side. With cells of 0.25 m, 64 cells per tile, a
  // border of 5 and an origin of 0, tile 1 spans 14.75 to 33.25 m, which is the 74 cells of
  // cfg.width.
  cfg.bmin[0] = geo.bmin[0] + job.x * tileWorld - border;
  cfg.bmin[1] = geo.bmin[1];
  cfg.bmin[2] = geo.bmin[2] + job.y * tileWorld - border;
  cfg.bmax[0] = geo.bmin[0] + (job.x + 1) * tileWorld + border;
  cfg.bmax[1] = geo.bmax[1];
  cfg.bmax[2] = geo.bmin[2] + (job.y + 1) * tileWorld + border;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(job.triangles.size() * 3);
  areas.reserve(job.triangles.size());
  for (int t : job.triangles) {
    tris.insert(tris.end(), &geo.tris[t * 3], &geo.tris[t * 3] + 3);
    areas.push_back(geo.areas[t]);
  }

  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                     cfg.cs, cfg.ch)) {
    job.errors = "heightfield allocation failed";
    return;
  }
  if (!rcRasterizeTriangles(&ctx, geo.verts, geo.vertCount, tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *solid, cfg.walkableClimb)) {
    job.errors = ctx.errors;
    return;
  }
  // The order matters: the first filter can make low obstacles walkable again, and would undo
  // ledge spans rejected by the second if it ran after it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  // Erosion comes before partitioning so that regions, and the polygons made from them, already
  // keep the agent's radius away from walls and edges.
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
      !Partition(&ctx, cfg, s.partition, *chf)) {
    job.errors = ctx.errors;
    return;
  }
  // The compact field holds what the later stages read, so the span field is freed early to lower
  // the peak memory of each worker.
  solid.reset();

  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    job.errors = ctx.errors;
    return;
  }
  if (cset->nconts == 0) return;

  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  if (!pmesh || !dmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError,
                             *dmesh)) {
    job.errors = ctx.errors;
    return;
  }
  if (pmesh->npolys == 0) return;
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Detour's default query filter accepts a polygon only if its flags share a bit with the
    // include mask, so zero flags shut a polygon out.
    pmesh->flags[i] = pmesh->areas[i] != RC_NULL_AREA ? kNavPolyFlagWalk : 0;
  }

  // The params only point into pmesh and dmesh; dtCreateNavMeshData copies what it needs into one
  // block, so both may be freed when this function returns.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = job.x;
  params.tileY = job.y;
  params.tileLayer = 0;
  // The polygon mesh's bounds are used rather than cfg's because the contour step has already
  // taken the border off them.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  if (!dtCreateNavMeshData(&params, &job.data, &job.size)) {
    job.errors = "polygon data could not be packed (" + std::to_string(pmesh->nverts) +
                 " vertices, " + std::to_string(pmesh->npolys) + " polygons)";
    job.data = nullptr;
    job.size = 0;
  }
}

// Builds all jobs and returns when the last is done. Workers draw indices from a shared counter,
// so a slow tile does not hold up the others, and each writes only to the job it drew. The vector
// must not change size meanwhile.
void RunJobs(const CleanGeometry& geo, const rcConfig& cfg, const NavMeshBuildSettings& s,
             std::vector<TileJob>& jobs) {
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) BuildTile(geo, cfg, s, jobs[i]);
  };
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  // A positive buildThreads is taken as given; otherwise the hardware thread count applies, up to
  // 8. Either way there are no more threads than jobs.
  const size_t wanted = s.buildThreads > 0 ? static_cast<size_t>(s.buildThreads) : std::min(hw, 8u);
  const size_t threadCount = std::min(wanted, jobs.size());
  std::vector<std::thread> threads;
  for (size_t i = 1; i < threadCount; ++i) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
}

// Smallest number of bits that can number value items: 1 gives 0, 5 gives 3 and 64 gives 6.
int BitsFor(unsigned value) {
  int bits = 0;
  while ((1u << bits) < value) ++bits;
  return bits;
}

struct TileGrid {
  int width = 1, height = 1;  // in tiles
  float tileWorld = 0;        // metres per tile side
};

// Every tile gets the triangles whose bounds touch it or its border, where
// Recast needs neighbouring spans; tiles with none are dropped.
std::vector<TileJob> BinTriangles(const CleanGeometry& geo, const rcConfig& cfg, const TileGrid& grid) {
  std::vector<TileJob> jobs(static_cast<size_t>(grid.width * grid.height));
  for (int y = 0; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      // Each job stores its own coordinates, since its position stops telling them once empty jobs
      // are erased.
      jobs[y * grid.width + x].x = x;
      jobs[y * grid.width + x].y = y;
    }
  }
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // Clamped while still a double: a cast of an out-of-range value is undefined.
  auto cell = [&](float v, float origin, int count) {
    const double t = std::floor((static_cast<double>(v) - origin) / grid.tileWorld);
    return static_cast<int>(std::clamp(t, 0.0, static_cast<double>(count - 1)));
  };
  const int triCount = static_cast<int>(geo.areas.size());
  for (int t = 0; t < triCount; ++t) {
    float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int k = 0; k < 3; ++k) {
      const float* v = &geo.verts[geo.tris[t * 3 + k] * 3];
      lo[0] = std::min(lo[0], v[0]);
      hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]);
      hi[1] = std::max(hi[1], v[2]);
    }
    // Widening by the border makes neighbours share triangles. With 16 m tiles, a border of 1.25 m
    // and an origin of 0, a triangle from x 17 to 18 reaches 15.75 to 19.25 and lands in tiles 0
    // and 1.
    const int x0 = cell(lo[0] - border, geo.bmin[0], grid.width);
    const int x1 = cell(hi[0] + border, geo.bmin[0], grid.width);
    const int y0 = cell(lo[1] - border, geo.bmin[2], grid.height);
    const int y1 = cell(hi[1] + border, geo.bmin[2], grid.height);
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) jobs[y * grid.width + x].triangles.push_back(t);
    }
  }
  // erase_if keeps the order of the remaining jobs, so tiles are later added row by row whatever
  // order the workers finished in.
  std::erase_if(jobs, [](const TileJob& j) { return j.triangles.empty(); });
  return jobs;
}

// Hands every built tile to a new Detour mesh (which frees them with it) and
// reports the tiles that failed in one line.
dtNavMesh* AddTiles(std::vector<TileJob>& jobs, const dtNavMeshParams& params) {
  dtNavMesh* mesh = dtAllocNavMesh();
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    for (auto& j : jobs) dtFree(j.data);
    dtFreeNavMesh(mesh);
    Log::Error("NavMesh: Detour mesh could not be initialised");
    return nullptr;
  }
  int failed = 0, added = 0;
  std::string firstError;
  for (auto& j : jobs) {
    if (j.data && reinterpret_cast<const dtMeshHeader*>(j.data)->polyCount > params.maxPolys) {
      // Its polygon references would collide with the next tile's.
      j.errors = "more than " + std::to_string(params.maxPolys) + " polygons; lower tileSize";
      dtFree(j.data);
      j.data = nullptr;
    }
    // With DT_TILE_FREE_DATA the mesh owns the block only once addTile succeeds; after a failure
    // it must be freed here.
    if (j.data && dtStatusFailed(mesh->addTile(j.data, j.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(j.data);
      j.data = nullptr;
      j.errors = "tile could not be added";
    }
    if (j.data) ++added;
    if (!j.errors.empty() && failed++ == 0) {
      firstError = "(" + std::to_string(j.x) + "," + std::to_string(j.y) + "): " + j.errors;
    }
  }
  if (failed > 0) {
    Log::Warning("NavMesh: " + std::to_string(failed) + " tiles failed to build, first " + firstError);
  }
  if (added == 0) {
    dtFreeNavMesh(mesh);
    Log::Warning("NavMesh: nothing walkable in the geometry");
    return nullptr;
  }
  return mesh;
}

}  // namespace

// Checks settings and extent, builds the tiles in parallel, then assembles them on the calling
// thread. Returns null, with a log line, when nothing usable comes out; otherwise the caller owns
// the mesh.
dtNavMesh* BuildDetourMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
  // Written as !(x > 0) so that NaN is refused along with zero and negatives.
  if (!(settings.cellSize > 0) || !(settings.cellHeight > 0) || !(settings.agentHeight > 0)) {
    Log::Error("NavMesh: cell size, cell height and agent height must be positive");
    return nullptr;
  }
  const CleanGeometry geo = Clean(geometry, settings);
  if (geo.tris.empty()) {
    Log::Warning("NavMesh: no triangles to build from");
    return nullptr;
  }
  const rcConfig cfg = MakeConfig(settings);
  // Measured in double before rcCalcGridSize runs, because that stores the counts as ints, which a
  // large extent with tiny cells would overflow.
  const double cellsX = (static_cast<double>(geo.bmax[0]) - geo.bmin[0]) / cfg.cs;
  const double cellsZ = (static_cast<double>(geo.bmax[2]) - geo.bmin[2]) / cfg.cs;
  const double cellsY = (static_cast<double>(geo.bmax[1]) - geo.bmin[1]) / cfg.ch;
  if (!(cellsX <= kMaxGridCells && cellsZ <= kMaxGridCells && cellsY <= kMaxGridCells)) {
    Log::Error("NavMesh: the geometry spans " + std::to_string(geo.bmax[0] - geo.bmin[0]) + " x " +
               std::to_string(geo.bmax[2] - geo.bmin[2]) + " m, too large for cells of " + std::to_string(cfg.cs) +
               " m; nothing is built");
    return nullptr;
  }
  int gridW = 0, gridH = 0;
  rcCalcGridSize(geo.bmin, geo.bmax, cfg.cs, &gridW, &gridH);
  TileGrid grid;
  // Rounds up so a partial tile still counts: 130 cells at 64 per tile make (130 + 63) / 64 = 3
  // tiles.
  grid.width = std::max(1, (gridW + cfg.tileSize - 1) / cfg.tileSize);
  grid.height = std::max(1, (gridH + cfg.tileSize - 1) / cfg.tileSize);
  grid.tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  // Polygon references are 32 bits: tile bits + polygon bits may use 22.
  const int tileBits = BitsFor(static_cast<unsigned>(grid.width * grid.height));
  if (tileBits > 14) {
    Log::Error("NavMesh: " + std::to_string(grid.width) + "x" + std::to_string(grid.height) +
               " tiles is too many; raise tileSize or cellSize");
    return nullptr;
  }

  std::vector<TileJob> jobs = BinTriangles(geo, cfg, grid);
  RunJobs(geo, cfg, settings, jobs);

  dtNavMeshParams params{};
  // Must be the same corner BuildTile and BinTriangles measure from, or Detour's tile coordinates
  // would not match where the polygons lie.
  rcVcopy(params.orig, geo.bmin);
  params.tileWidth = grid.tileWorld;
  params.tileHeight = grid.tileWorld;
  params.maxTiles = 1 << tileBits;
  // What the tile bits leave goes to polygons: 20 tiles take 5 bits, giving 32 slots and 17 bits,
  // or 131072 polygons per tile. At 14 tile bits only 256 remain, a limit AddTiles enforces.
  params.maxPolys = 1 << (22 - tileBits);
  return AddTiles(jobs, params);
}

}  // namespace engine
