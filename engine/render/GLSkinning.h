#pragma once
// The vertex buffers of skinned meshes for the GL backend. The skinning
// itself is the mesh shader's SKINNED variant (GLMeshShader.h: up to
// ModelAsset::kMaxJoints joint matrices as uniforms, four weights a vertex).
// Private to engine/render.
#include <memory>
#include <unordered_map>

namespace engine {

struct SkinnedMeshLod;

class GLSkinnedMeshes {
 public:
  GLSkinnedMeshes() = default;
  ~GLSkinnedMeshes();
  GLSkinnedMeshes(const GLSkinnedMeshes&) = delete;
  GLSkinnedMeshes& operator=(const GLSkinnedMeshes&) = delete;

  // Binds the mesh's vertex array (uploading it the first time) and returns
  // its index count.
  int Bind(const SkinnedMeshLod& mesh);

 private:
  struct Buffers {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  std::unordered_map<const SkinnedMeshLod*, Buffers> meshes_;
};

}  // namespace engine
