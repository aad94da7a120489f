// Navigation costs on a map the size of a mission: building and loading the
// mesh, a path query through the engine next to the same plain library calls,
// and one crowd step of a mission's worth of soldiers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/nav/DetourNavMeshImpl.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/Navigation.h"

namespace {

using engine::NavMesh;
using engine::Vec3;

// Triangles gathered as a flat vertex list and three indices per triangle. Quads share no vertices
// with each other, so shapes can be added in any order.
struct Soup {
  std::vector<Vec3> vertices;
  std::vector<int> indices;

  void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    // Taken before the insert, so the indices point at the four new corners: the second quad
    // starts at 4 and adds 4, 5, 6 and 4, 6, 7.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Top first, then the four sides; there is no bottom face. The top's corners run in the order
  // the ground quads use, which makes its normal point up.
  void Box(const Vec3& lo, const Vec3& hi) {
    Quad({lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z});
    Quad({lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z});
    Quad({hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z});
    Quad({hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z});
    Quad({lo.x, lo.y, hi.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z});
  }
  engine::NavGeometry View() const { return {vertices, indices, {}}; }
};

// 200 m x 200 m of ground in 5 m quads, 100 buildings and crates, a ramp up
// to a platform and a flight of steps up to another.
Soup MissionMap() {
  Soup s;
  for (int z = -100; z < 100; z += 5) {
    for (int x = -100; x < 100; x += 5) {
      const float x0 = static_cast<float>(x), z0 = static_cast<float>(z);
      s.Quad({x0, 0, z0}, {x0, 0, z0 + 5}, {x0 + 5, 0, z0 + 5}, {x0 + 5, 0, z0});
    }
  }
  // The fixed seed repeats the layout from run to run. A box that is skipped below has drawn four
  // numbers and not the fifth, its height, so changing the skip test shifts every later box too.
  std::mt19937 rng(20240611u);
  std::uniform_real_distribution<float> where(-92, 92), size(1.5f, 14), height(1, 9);
  for (int i = 0; i < 100; ++i) {
    const float x = where(rng), z = where(rng), w = size(rng), d = size(rng);
    if (std::abs(x - 60) < 20 && std::abs(z + 70) < 20) continue;  // keep the ramp clear
    s.Box({x, 0, z}, {x + w, height(rng), z + d});
  }
  // Ramp of about 17 degrees to a 4 m platform.
  s.Quad({50, 0, -80}, {50, 0, -70}, {63, 4, -70}, {63, 4, -80});
  // Starts at x = 63 with its top at 4, exactly where the ramp's upper edge ends, so the two
  // surfaces meet.
  s.Box({63, 0, -80}, {73, 4, -70});
  // Twelve 0.25 m steps to a 3 m platform.
  for (int i = 0; i < 12; ++i) {
    // The last step (i = 11) runs from x = -55.6 to -55.2 with its top at 3, flush with the
    // platform that begins there.
    const float x0 = -60.0f + 0.4f * i;
    s.Box({x0, 0, 60}, {x0 + 0.4f, 0.25f * (i + 1), 64});
  }
  s.Box({-55.2f, 0, 56}, {-45, 3, 68});
  return s;
}

// Made on the first call and then shared, so the benchmarks all measure the same map.
const Soup& Map() {
  static const Soup soup = MissionMap();
  return soup;
}

// Built with the default settings on the first call. Call it before a timed loop or after it, or
// the build counts in the measurement.
const NavMesh& MapMesh() {
  static const NavMesh mesh = NavMesh::Build(Map().View());
  return mesh;
}

struct Pair {
  Vec3 start, end;
};

// Start/end pairs on the mesh that have complete paths, spread over the map.
const std::vector<Pair>& Pairs() {
  // The queries pick pairs with `& 255`, which depends on there being exactly 256 of them.
  static const std::vector<Pair> pairs = [] {
    std::vector<Pair> out;
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> where(-95, 95);
    auto onMesh = [&] {
      // Draws again until a point lands on the mesh, so a mesh with no ground near height 0 would
      // keep it here for good.
      for (;;) {
        if (auto hit = MapMesh().SamplePosition({where(rng), 0, where(rng)}, 1.0f)) return hit->position;
      }
    };
    while (out.size() < 256) {
      const Pair p{onMesh(), onMesh()};
      // Pairs without a complete path are dropped and drawn anew, so the queries are not timed on
      // routes that break off early.
      if (MapMesh().FindPath(p.start, p.end).status == engine::NavPathStatus::Complete) out.push_back(p);
    }
    return out;
  }();
  return pairs;
}

void BM_NavMeshBuildMissionMap(benchmark::State& state) {
  const Soup& soup = Map();
  engine::NavMeshBuildSettings settings;
  settings.buildThreads = static_cast<int>(state.range(0));
  int polygons = 0;
  for (auto _ : state) {
    // The mesh is local to the iteration, so freeing it is timed along with building it.
    NavMesh mesh = NavMesh::Build(soup.View(), settings);
    polygons = mesh.polygonCount();
    benchmark::DoNotOptimize(polygons);
  }
  state.counters["triangles"] = static_cast<double>(soup.indices.size() / 3);
  state.counters["polygons"] = polygons;
  state.counters["tiles"] = MapMesh().tileCount();
}
// Arg: build threads, 0 for the default (what a desktop gets), 1 for a
// single core.
BENCHMARK(BM_NavMeshBuildMissionMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NavMeshLoadCachedMissionMap(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "longshot-bench-navcache";
  // Fills the cache before the timing starts; the timed calls must then report Loaded, or the run
  // is marked as an error.
  NavMesh::LoadOrBuild(Map().View(), {}, dir);
  for (auto _ : state) {
    engine::NavCacheOutcome outcome{};
    NavMesh mesh = NavMesh::LoadOrBuild(Map().View(), {}, dir, &outcome);
    if (outcome != engine::NavCacheOutcome::Loaded) state.SkipWithError("cache missed");
    benchmark::DoNotOptimize(mesh);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NavMeshLoadCachedMissionMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PathQueryEngine(benchmark::State& state) {
  const NavMesh& mesh = MapMesh();
  const auto& pairs = Pairs();
  // Kept across iterations, so its corner storage can be reused from one query to the next.
  engine::NavPath path;
  size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ & 255];
    benchmark::DoNotOptimize(mesh.FindPath(p.start, p.end, path));
    benchmark::DoNotOptimize(path.corners.data());
  }
}
BENCHMARK(BM_PathQueryEngine)->Unit(benchmark::kMicrosecond);

// The same work as NavMesh::FindPath done with Detour directly.
void BM_PathQueryRawDetour(benchmark::State& state) {
  const NavMesh& mesh = MapMesh();
  const auto& pairs = Pairs();
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  // Takes the engine's own node limit, as the arrays below take its polygon and corner limits, to
  // keep the two benchmarks comparable.
  query->init(mesh.impl()->mesh.get(), engine::kNavQueryNodes);
  dtQueryFilter filter;
  filter.setIncludeFlags(engine::kNavPolyFlagWalk);
  filter.setExcludeFlags(0);
  const Vec3 extents = mesh.queryExtents();
  static dtPolyRef polys[engine::kNavMaxPathPolys];
  static float corners[engine::kNavMaxCorners * 3];
  size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ & 255];
    dtPolyRef startRef = 0, endRef = 0;
    float from[3], to[3];
    // Detour reads three floats from each address, so Vec3 must hold x, y and z side by side. The
    // nearest point on the polygon comes back in `from`, and the path starts there.
    query->findNearestPoly(&p.start.x, &extents.x, &filter, &startRef, from);
    query->findNearestPoly(&p.end.x, &extents.x, &filter, &endRef, to);
    int polyCount = 0, cornerCount = 0;
    // Finds the corridor of polygons; the next call pulls it tight into corner points.
    query->findPath(startRef, endRef, from, to, &filter, polys, &polyCount, engine::kNavMaxPathPolys);
    query->findStraightPath(from, to, polys, polyCount, corners, nullptr, nullptr, &cornerCount,
                            engine::kNavMaxCorners);
    benchmark::DoNotOptimize(cornerCount);
    benchmark::DoNotOptimize(corners);
  }
  dtFreeNavMeshQuery(query);
}
BENCHMARK(BM_PathQueryRawDetour)->Unit(benchmark::kMicrosecond);

// One frame of a mission's soldiers walking to random points and on.
void BM_CrowdUpdate24Agents(benchmark::State& state) {
  const NavMesh& mesh = MapMesh();
  const auto& pairs = Pairs();
  engine::NavCrowd crowd(mesh);
  std::vector<engine::NavAgentId> agents;
  for (int i = 0; i < 24; ++i) {
    agents.push_back(crowd.AddAgent(pairs[static_cast<size_t>(i)].start, {}));
    crowd.SetDestination(agents.back(), pairs[static_cast<size_t>(i)].end);
  }
  // Pairs 0 to 23 went to the agents at the start, so new destinations begin at pair 24 and wrap
  // round after 255.
  size_t next = 24;
  for (auto _ : state) {
    crowd.Update(1.0f / 60.0f);
    state.PauseTiming();
    for (auto id : agents) {
      // An agent still waiting for its path is left alone; the others get a new destination within
      // half a metre of the old one, so the crowd keeps walking.
      if (!crowd.pathPending(id) && crowd.remainingDistance(id) < 0.5f) {
        crowd.SetDestination(id, pairs[next++ & 255].end);
      }
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CrowdUpdate24Agents)->Unit(benchmark::kMicrosecond);

// Prints the engine's overhead over the plain calls after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions, the median is reported after the single runs and replaces their figure
      // under the same name.
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        // The time is in the run's own unit, so the ratio holds as long as both path benchmarks
        // are registered with the same one.
        nanos_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto engine = nanos_.find("BM_PathQueryEngine");
    const auto raw = nanos_.find("BM_PathQueryRawDetour");
    // Prints nothing when a filter on the command line left out either benchmark.
    if (engine == nanos_.end() || raw == nanos_.end() || raw->second <= 0) return;
    std::printf("path query engine / raw Detour: %.3f (budget 1.20)\n", engine->second / raw->second);
  }

 private:
  std::map<std::string, double> nanos_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  // The ratio needs both results, so it can be printed only once this has returned.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
