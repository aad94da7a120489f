#pragma once
// A model loaded from a glTF 2.0 file, in the engine's space (glTF's
// right-handed axes mirrored along X into our left-handed ones, so +Z stays
// forward and +Y up): a skeleton, skinned meshes with their levels of
// detail, the materials they name, and the clips. CPU data only; the
// renderer makes its buffers from it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"

namespace engine {

struct Joint {
  std::string name;
  int parent = -1;  // index into the skeleton, parents before children
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  Mat4 inverseBind{1};  // model space to the joint's space at bind time
};

struct SkinnedVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Vec4 color;          // vertex colour (white when the file has none)
  uint8_t joints[4];   // skeleton indices
  float weights[4];    // sum to 1
};

struct SkinnedMeshLod {
  std::vector<SkinnedVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise from outside
  uint32_t id = 0;                // stable id for the renderer's caches
  // Joint slots a vertex uses: the last slot with a weight, over all of
  // them (1 to 4). Limbs lean on one joint or blend two.
  int influences = 4;
  size_t triangleCount() const { return indices.size() / 3; }
};

// The `influences` of these vertices.
int JointInfluences(const std::vector<SkinnedVertex>& vertices);

// One visible part ("Body", "Gear"): its levels of detail, finest first.
// In the file, "Body", "Body_LOD1", "Body_LOD2" are one part's levels.
struct SkinnedMeshPart {
  std::string name;
  std::string material;  // the glTF material's name
  Color color{1, 1, 1, 1};  // the material's base colour
  std::vector<SkinnedMeshLod> lods;
  Vec3 boundsMin{0}, boundsMax{0};  // bind pose, model space
};

struct ModelAsset {
  std::string path;  // content path it was loaded from
  bool valid = false;  // false: a load error; the asset is empty but usable
  std::vector<Joint> joints;
  std::vector<SkinnedMeshPart> parts;
  std::vector<AnimationClip> clips;  // channels target joint names

  int FindJoint(const std::string& name) const;
  const SkinnedMeshPart* FindPart(const std::string& name) const;
  // Largest number of joints the GPU skinning accepts per model.
  static constexpr int kMaxJoints = 48;
};

// Reads a .gltf (+ .bin) or .glb file. On failure returns false with a
// message naming the file and what was wrong; `out` is left valid == false.
bool LoadGltfModel(const std::string& file, ModelAsset& out, std::string* error);

}  // namespace engine
