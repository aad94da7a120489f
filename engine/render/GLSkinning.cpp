/*
 * Uploads a skinned mesh to the GPU the first time it is bound and reuses its vertex array from
 * then on. Entries are keyed by the mesh's address and their buffers are filled once. The
 * destructor deletes the GL objects, so it needs the GL context current.
 */
#include "engine/render/GLSkinning.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "engine/anim/ModelAsset.h"

namespace engine {

GLSkinnedMeshes::~GLSkinnedMeshes() {
  for (auto& [mesh, b] : meshes_) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
  }
}

int GLSkinnedMeshes::Bind(const SkinnedMeshLod& m) {
  static_assert(ModelAsset::kMaxJoints == 48, "the skinning shader's joint array");
  // A new mesh gets an empty entry here; its zero vao marks it as not yet uploaded, since GL never
  // generates 0 as a name.
  Buffers& b = meshes_[&m];
  if (b.vao) {
    glBindVertexArray(b.vao);
    return b.indexCount;
  }
  glGenVertexArrays(1, &b.vao);
  glBindVertexArray(b.vao);
  glGenBuffers(1, &b.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(SkinnedVertex)), m.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &b.ibo);
  // The bound vertex array records this binding, so it must follow glBindVertexArray; later,
  // binding the array alone brings the indices back.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = sizeof(SkinnedVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, normal));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, uv));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, color));
  // Joint indices arrive as floats: integer attributes would do, but floats
  // keep one attribute path for every GL this runs on.
  glEnableVertexAttribArray(4);
  // GL_FALSE leaves the bytes unscaled: joint 7 reaches the shader as 7.0, not 7/255.
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, joints));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SkinnedVertex, weights));
  b.indexCount = int(m.indices.size());
  return b.indexCount;
}

}  // namespace engine
