#pragma once
// Draws a mesh with a material at its node. `mesh` names a primitive
// ("Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad") or a mesh asset
// (content/meshes/<name>.obj); `material` names an entry of
// content/materials.json. `color` tints the material, so one material serves
// many differently painted props.
//
// Interpolation: a node moved only by physics steps is drawn between its
// last two stepped poses, by the frame's alpha; a node moved during the
// frame's Update is drawn where it is.
//
// Detail by distance (judged at the player's unzoomed field of view, so a
// scope brings it back): beyond `lodDistance` metres `lodMesh` is drawn
// instead of `mesh`; beyond `drawDistance` nothing is, and the frame's
// triangle budget may drop the renderer sooner, farthest first. Zero keeps
// either off. The sun's kept shadow map always draws the full mesh.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/StaticLod.h"

namespace engine {

class MeshRenderer : public Component {
  LONGSHOT_COMPONENT_TYPE(MeshRenderer)
 public:
  std::string mesh = "Box";
  std::string material = "Default";
  Color color{1, 1, 1, 1};
  bool interpolate = true;
  // Part of the sun's kept shadow map. Things that move (platforms, doors,
  // bodies) switch it off: the map is drawn once and would keep their shadow
  // where they started.
  bool castShadows = true;
  std::string lodMesh;     // empty: no lower-detail mesh
  float lodDistance = 0;   // metres; 0: always the full mesh
  float drawDistance = 0;  // metres; 0: drawn at any distance and never dropped for the budget

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Called after each physics step (RenderInterpolation).
  void CapturePose();
  // The model matrix to draw with, given the frame's alpha.
  Mat4 DrawMatrix(float alpha);
  // What the last frame drew of it (tests and the console read it).
  StaticDetail lastDetail() const { return detail_; }

 private:
  friend class SceneFrameBuilder;
  // What `mesh` and `material` resolved to last, so a frame does not look
  // names up for every renderer; re-resolved when the names change.
  std::string resolvedMeshName_, resolvedMaterialName_;
  const void* resolvedMesh_ = nullptr;
  const void* resolvedMaterial_ = nullptr;
  const void* resolvedBy_ = nullptr;  // the libraries' owner, so a second device resolves afresh
  std::string resolvedLodName_;
  const void* resolvedLod_ = nullptr;  // null: no usable lower-detail mesh
  StaticDetail detail_ = StaticDetail::Full;
  // Bad detail fields are reported once and put back to their defaults.
  void CheckDetailFields();

  struct Pose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
  };
  Pose Current() const;
  Pose previous_, current_;
  uint64_t capturedVersion_ = 0;
  bool captured_ = false;
  bool moving_ = false;        // the last step moved it
  uint64_t cachedVersion_ = ~0ull;  // the live matrix, valid for this version
  Mat4 cached_{1};
};

}  // namespace engine
