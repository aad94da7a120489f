/*
 * Gives a scene its navigation mesh and moves the registered agents over it each frame. Triangles
 * come from the installed geometry source or a direct Build call; the mesh is loaded or built from
 * them, and SetMesh then creates a crowd on it and joins the agents already registered. Agents may
 * register before or after the mesh exists, since both paths end in Join. The directories and the
 * geometry source are process-wide and shared by all scenes, so they must be set before a scene
 * builds its mesh.
 */
#include "engine/nav/NavigationSystem.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"

namespace engine {
namespace {

// A function-local static is constructed on first use, so a setter may run even during static
// initialisation of another source file.
std::filesystem::path& CacheDir() {
  static std::filesystem::path dir;
  return dir;
}

std::filesystem::path& ShippedDir() {
  static std::filesystem::path dir;
  return dir;
}

NavigationSystem::GeometrySource& Source() {
  static NavigationSystem::GeometrySource source;
  return source;
}

}  // namespace

NavigationSystem::NavigationSystem(Scene& scene) : scene_(&scene) {}

NavigationSystem::~NavigationSystem() {
  // Agents normally leave in OnDisable; any left over must not call back.
  for (NavAgent* agent : agents_) agent->system_ = nullptr;
}

NavigationSystem& NavigationSystem::Of(Scene& scene) {
  if (auto* system = scene.GetSystem<NavigationSystem>()) return *system;
  NavigationSystem& added = *scene.AddSystem<NavigationSystem>(scene);
  // Too late for OnSceneStarted.
  if (scene.begun()) added.BuildFromSource();
  return added;
}

void NavigationSystem::SetCacheDirectory(std::filesystem::path dir) { CacheDir() = std::move(dir); }
const std::filesystem::path& NavigationSystem::cacheDirectory() { return CacheDir(); }
void NavigationSystem::SetShippedDirectory(std::filesystem::path dir) { ShippedDir() = std::move(dir); }
const std::filesystem::path& NavigationSystem::shippedDirectory() { return ShippedDir(); }
void NavigationSystem::SetGeometrySource(GeometrySource source) { Source() = std::move(source); }

void NavigationSystem::OnSceneStarted() { BuildFromSource(); }

void NavigationSystem::BuildFromSource() {
  // SetMesh stores even an invalid mesh, so a failed build is not retried here, and a mesh set
  // before the scene starts is kept.
  if (!Source() || mesh_) return;
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  Source()(*scene_, vertices, indices);
  // A scene without static geometry (the menu) has nothing to walk on.
  if (!indices.empty()) Build(vertices, indices);
}

bool NavigationSystem::Build(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
  // The empty areas span makes every triangle walkable; the spans only borrow the vectors for the
  // duration of the call.
  return Build(NavGeometry{vertices, indices, {}});
}

bool NavigationSystem::Build(const NavGeometry& geometry) {
  const auto start = std::chrono::steady_clock::now();
  NavCacheOutcome outcome = NavCacheOutcome::Built;
  NavMesh mesh;
  bool shipped = false;
  if (!ShippedDir().empty()) {
    mesh = NavMesh::LoadShipped(geometry, buildSettings, ShippedDir());
    shipped = mesh.valid();
  }
  // Without a cache directory outcome keeps its initial Built, so the log line below still reads
  // "built".
  if (!shipped)
    mesh = CacheDir().empty() ? NavMesh::Build(geometry, buildSettings)
                              : NavMesh::LoadOrBuild(geometry, buildSettings, CacheDir(), &outcome);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!mesh.valid()) {
    Log::Error("Navigation: no navigation mesh from " + std::to_string(geometry.indices.size() / 3) +
               " triangles; agents stay where they are");
  } else {
    char line[160];
    std::snprintf(line, sizeof line, "Navigation: mesh %s in %.1f ms (%d polygons, %d tiles)",
                  shipped ? "loaded from the content"
                  : outcome == NavCacheOutcome::Loaded ? "loaded from cache"
                                                       : "built",
                  ms, mesh.polygonCount(),
                  mesh.tileCount());
    Log::Info(line);
  }
  SetMesh(std::move(mesh));
  return hasMesh();
}

void NavigationSystem::SetMesh(NavMesh mesh) {
  // The crowd points into the mesh: it goes first.
  crowd_.reset();
  // The mesh lives on the heap so its address stays fixed for as long as the crowd refers to it.
  mesh_ = std::make_unique<NavMesh>(std::move(mesh));
  if (!mesh_->valid()) return;
  crowd_ = std::make_unique<NavCrowd>(*mesh_, CrowdCapacity(), maxAgentRadius);
  if (!crowd_->valid()) {
    crowd_.reset();
    return;
  }
  for (NavAgent* agent : agents_) agent->Join(*crowd_);
}

// Room for every agent the scene holds, switched on or not (a mission keeps
// all its levels' soldiers inactive until their level is played), so the
// crowd never turns one away.
int NavigationSystem::CrowdCapacity() const {
  std::vector<NavAgent*> all;
  for (int i = 0; i < scene_->rootCount(); ++i) scene_->root(i)->GetComponentsInChildren(all, true);
  // With maxAgents at 128, 200 agents in the scene give 208 places, while 50 give 128.
  return std::max(maxAgents, int(all.size()) + 8);
}

// Tests the crowd rather than mesh_, which may hold an invalid mesh after a failed build.
bool NavigationSystem::hasMesh() const { return crowd_ != nullptr; }

const NavMesh& NavigationSystem::mesh() const {
  static const NavMesh none;
  return mesh_ ? *mesh_ : none;
}

NavCrowd& NavigationSystem::crowd() {
  assert(crowd_ && "check hasMesh() first");
  return *crowd_;
}

void NavigationSystem::Register(NavAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
  agents_.push_back(&agent);
  agent.system_ = this;
  if (crowd_) {
    agent.Join(*crowd_);
    if (!agent.id_.valid())
      Log::Warning("Navigation: the crowd is full; agent " + agent.node().Path() + " stays where it is");
  }
}

void NavigationSystem::Unregister(NavAgent& agent) {
  auto it = std::find(agents_.begin(), agents_.end(), &agent);
  if (it == agents_.end()) return;
  // Must run before id_ is cleared, because the id is what finds the agent in the crowd.
  if (crowd_) crowd_->RemoveAgent(agent.id_);
  agent.id_ = {};
  agent.system_ = nullptr;
  agents_.erase(it);
}

void NavigationSystem::AfterUpdate(float dt) {
  // Written as a negation so that a NaN dt is rejected along with zero and negative ones.
  if (!crowd_ || !(dt > 0)) return;
  // Outside moves and changed parameters of all agents go in before the single Update, so
  // avoidance works from current data; nodes are written only once it has finished.
  for (NavAgent* agent : agents_) {
    agent->CatchUpWithNode();
    agent->PushParams();
  }
  crowd_->Update(dt);
  for (NavAgent* agent : agents_) agent->WriteNode();
}

}  // namespace engine
