// The shipped scenes and prefabs name only meshes, materials and pictures
// that exist. A misspelt name is no crash: the game draws a magenta material
// or a plain box and logs it once, which is easy to miss among the generated
// map's hundreds of props; this finds it before a player does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace {

const std::filesystem::path kContent = LONGSHOT_CONTENT_DIR;

// Parsing runs with exceptions off, so malformed text, or the empty text left by a file that would
// not open, comes back as a discarded value that the caller has to test for.
nlohmann::json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str(), nullptr, false);
}

std::vector<std::filesystem::path> SceneFiles() {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"prefabs", "scenes"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(kContent / folder))
      if (e.path().extension() == ".json") files.push_back(e.path());
  return files;
}

// Every MeshRenderer in a document, with the name of the node holding it.
void CollectRenderers(const nlohmann::json& j, const std::string& node,
                      std::vector<std::pair<std::string, nlohmann::json>>& out) {
  if (j.is_object()) {
    const std::string here = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : node;
    // Filed under the enclosing node's name, not `here`: a component with a "name" of its own is
    // still reported by the node that holds it.
    if (j.value("type", "") == "MeshRenderer") out.emplace_back(node, j);
    // Going into every value, whatever its key, finds renderers at any depth without knowing the
    // layout of scenes or prefabs.
    for (const auto& [key, value] : j.items()) CollectRenderers(value, here, out);
  } else if (j.is_array()) {
    for (const auto& value : j) CollectRenderers(value, node, out);
  }
}

// Built-in primitives are tried first, as they need no file; any other name must have an .obj that
// opens and parses.
bool MeshShips(const std::string& name) {
  engine::MeshData mesh;
  if (engine::MakePrimitive(name, mesh)) return true;
  // The prefix is optional: "Meshes/Crate" and "Crate" both lead to meshes/Crate.obj.
  std::string stem = name.starts_with("Meshes/") ? name.substr(7) : name;
  std::ifstream in(kContent / "meshes" / (stem + ".obj"));
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  return engine::ParseObj(ss.str(), mesh, &error);
}

TEST(ShippedContent, EveryMeshRendererNamesAShippedMeshLowerDetailMeshAndMaterial) {
  engine::MaterialLibrary materials(kContent);
  // Faults are gathered across all files and reported together at the end, so one run lists each
  // bad name.
  std::vector<std::string> wrong;
  size_t seen = 0;
  for (const auto& file : SceneFiles()) {
    const nlohmann::json doc = ReadJson(file);
    ASSERT_FALSE(doc.is_discarded()) << file << " is not JSON";
    std::vector<std::pair<std::string, nlohmann::json>> renderers;
    CollectRenderers(doc, "", renderers);
    for (const auto& [node, r] : renderers) {
      ++seen;
      const std::string where = file.filename().string() + " node \"" + node + "\"";
      // A field left out is checked under its fallback name, so "Box" and "Default" must resolve
      // too.
      const std::string mesh = r.value("mesh", "Box");
      const std::string material = r.value("material", "Default");
      if (!MeshShips(mesh)) wrong.push_back(where + ": mesh \"" + mesh + "\"");
      // An empty lodMesh means there is no lower-detail mesh, which is allowed.
      const std::string lod = r.value("lodMesh", "");
      if (!lod.empty() && !MeshShips(lod)) wrong.push_back(where + ": lodMesh \"" + lod + "\"");
      // Either spelling passes: "Crate" also matches a library entry "Materials/Crate", and
      // "Materials/Crate" also matches "Crate" once its ten-character prefix is cut.
      if (!materials.Has(material) && !materials.Has("Materials/" + material) &&
          !(material.starts_with("Materials/") && materials.Has(material.substr(10))))
        wrong.push_back(where + ": material \"" + material + "\"");
    }
  }
  // Without this floor, a walk that found no renderers would leave `wrong` empty and pass.
  EXPECT_GT(seen, 100u) << "the mission map alone has hundreds of renderers; the walk found too few";
  for (const auto& w : wrong) ADD_FAILURE() << w;
}

TEST(ShippedContent, EveryTexturedMaterialsPictureShips) {
  const nlohmann::json doc = ReadJson(kContent / "materials.json");
  // This also stops the test when the file is missing or malformed, since a discarded value
  // contains no keys.
  ASSERT_TRUE(doc.contains("materials"));
  for (const auto& [name, m] : doc["materials"].items()) {
    if (!m.contains("texture")) continue;
    // A texture "Textures/Grey" must be at pictures/Textures/Grey.png; the extension is never part
    // of the name.
    const auto picture = kContent / "pictures" / (m["texture"].get<std::string>() + ".png");
    EXPECT_TRUE(std::filesystem::exists(picture)) << name << " paints " << picture << ", which does not ship";
  }
}

}  // namespace
