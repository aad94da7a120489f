// `navmesh save` writes the active scene's navigation mesh into the
// content's navmesh folder, so it ships with the game and a first start
// loads it instead of building it (the build runs tools/bake_navmesh.lsc).
// `navmesh` alone prints where the scene's mesh came from.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"
#include "engine/nav/NavigationSystem.h"

namespace engine {
namespace {

CommandResult Save(const std::filesystem::path& dir) {
  Scene* scene = TheEngine().activeScene();
  if (!scene) return CommandResult::Fail("no active scene");
  auto* nav = scene->GetSystem<NavigationSystem>();
  if (!nav || !nav->hasMesh()) return CommandResult::Fail("the active scene has no navigation mesh");
  const NavMesh& mesh = nav->mesh();
  const std::filesystem::path file = NavMesh::CacheFile(dir, mesh.key());
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // One mesh per folder: meshes of older geometry would only be dead weight.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path() != file && entry.path().extension() == ".bin") std::filesystem::remove(entry.path(), ec);
  const std::vector<std::uint8_t> bytes = mesh.Serialize();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) return CommandResult::Fail("could not write " + file.string());
  return CommandResult::Ok();
}

const bool registered = [] {
  Console::Register("navmesh", 1, 1, "navmesh save (the scene's mesh into the content's navmesh folder)",
                    [](const Args& a) {
                      if (a[0] != "save") return CommandResult::Fail("usage: navmesh save");
                      return Save(ContentRoot() / "navmesh");
                    });
  return true;
}();

}  // namespace
}  // namespace engine
