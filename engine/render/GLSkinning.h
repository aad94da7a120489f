#pragma once
// GPU skinning for the GL backend: the vertex shader (GLES 3.0 subset; up to
// ModelAsset::kMaxJoints joint matrices as uniforms, four weights a vertex)
// and the vertex buffers of skinned meshes. Private to engine/render; the
// skinned shader shares the mesh fragment shader and its lighting.
#include <memory>
#include <unordered_map>

namespace engine {

struct SkinnedMeshLod;

const char* SkinnedVertexShader();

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
