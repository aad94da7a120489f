#pragma once
// Triangle meshes on the CPU side: the low-poly primitives every prop and
// soldier is built from ("Box" or "Primitives/Cube"...), and mesh assets
// ("Meshes/Pistol" is content/meshes/Pistol.obj)
// (positions, normals, texture coordinates; faces are fanned into
// triangles). Primitive sizes are the usual unit ones: Box 1 m cube, Sphere
// 1 m across, Capsule and Cylinder 2 m tall and 1 m across, Plane 10 x 10 m
// facing up, Quad 1 x 1 m facing -Z. Unknown names are logged once and
// drawn as a Box.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
  Vec3 boundsMin{0}, boundsMax{0};
  uint32_t id = 0;  // stable order for sorting draws
  bool standIn = false;  // the Box drawn for a name that could not be loaded

  Vec3 Center() const { return (boundsMin + boundsMax) * 0.5f; }
  float Radius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
  size_t triangleCount() const { return indices.size() / 3; }
  void ComputeBounds();
};

// A primitive by name, or nullopt-like empty mesh when the name is unknown.
bool MakePrimitive(std::string_view name, MeshData& out);
bool ParseObj(const std::string& text, MeshData& out, std::string* error);

class MeshLibrary {
 public:
  explicit MeshLibrary(std::filesystem::path contentDir);
  const MeshData& Get(std::string_view name);

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string, std::unique_ptr<MeshData>> meshes_;
  uint32_t nextId_ = 1;
};

}  // namespace engine
