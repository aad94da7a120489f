#pragma once
// The navigation of one scene: its mesh, the crowd of its NavAgents, and the
// per-frame step that moves them (after Update and the sequences, before
// LateUpdate, on scaled game time so a time scale of 0 halts them).
//
// The mesh comes from the scene's static geometry, which this module does not
// own: whoever knows the static colliders and meshes gathers their triangles
// in world space, either by calling Build() or, once for every scene, by
// installing a geometry source that the system asks when its scene has
// started. With a cache directory set, an unchanged level loads its mesh from
// disk instead of building it. Agents that joined before the mesh existed are
// placed on it as soon as it is built.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/Navigation.h"

namespace engine {

class NavAgent;

class NavigationSystem : public SceneSystem {
 public:
  explicit NavigationSystem(Scene& scene);
  ~NavigationSystem() override;

  // The scene's system, added on first use when the engine did not install
  // one. Install it with the other scene systems at start-up
  // (Engine::RegisterSceneSystem) so it is never added while the scene is
  // stepping its systems.
  static NavigationSystem& Of(Scene& scene);
  // Where built meshes are cached for every scene; empty (the default) keeps
  // no cache and builds each time.
  static void SetCacheDirectory(std::filesystem::path dir);
  static const std::filesystem::path& cacheDirectory();
  // Where meshes built with the project ship (content/navmesh): a scene whose
  // geometry matches one loads it before the cache is looked at; an edited
  // level misses and builds as before.
  static void SetShippedDirectory(std::filesystem::path dir);
  static const std::filesystem::path& shippedDirectory();
  // Fills world-space triangles (three indices each) with a scene's static
  // geometry. When set, every scene's system builds from it as the scene
  // starts (or at once, when the system is added to a running scene).
  using GeometrySource = std::function<void(Scene&, std::vector<Vec3>& vertices, std::vector<int>& indices)>;
  static void SetGeometrySource(GeometrySource source);

  NavMeshBuildSettings buildSettings;  // read by Build
  int maxAgents = 128;  // at least; the crowd grows to every NavAgent in the scene
  float maxAgentRadius = 1.0f;

  // Builds the mesh from world-space triangles (three indices per triangle,
  // all walkable where flat enough) and replaces the crowd. Returns whether
  // a usable mesh came out; a failure is logged and leaves no mesh.
  bool Build(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
  // The same with an area per triangle (see Navigation.h).
  bool Build(const NavGeometry& geometry);
  // Installs a mesh built elsewhere (tools, tests).
  void SetMesh(NavMesh mesh);

  bool hasMesh() const;
  const NavMesh& mesh() const;
  NavCrowd& crowd();
  int agentCount() const { return static_cast<int>(agents_.size()); }

  void AfterUpdate(float dt) override;
  void OnSceneStarted() override;

  // NavAgent joins and leaves as it is enabled and disabled.
  void Register(NavAgent& agent);
  void Unregister(NavAgent& agent);

 private:
  void BuildFromSource();
  int CrowdCapacity() const;

  Scene* scene_;
  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;
  std::vector<NavAgent*> agents_;
};

}  // namespace engine
