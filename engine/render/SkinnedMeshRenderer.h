#pragma once
// Draws one part of the SkinnedModel above it ("Body", "Gear"...), skinned
// on the GPU with the model's current pose. `mesh` names the part;
// `material` names an entry of content/materials.json (empty: the part's
// own glTF material, found in the library by name, else drawn in its base
// colour), so a uniform is a material swap as on any renderer. The part's
// level of detail is picked each frame by its height on screen; `lodBias`
// above 1 keeps the finer levels longer, `forceLod` pins one (-1: by size).
#include "engine/render/MeshRenderer.h"

namespace engine {

class SkinnedModel;
struct SkinnedMeshPart;

class SkinnedMeshRenderer : public MeshRenderer {
  LONGSHOT_COMPONENT_TYPE(SkinnedMeshRenderer)
 public:
  SkinnedMeshRenderer();
  float lodBias = 1;
  int forceLod = -1;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  SkinnedModel* model() const;
  const SkinnedMeshPart* part() const;
  // The level drawn last frame (tests and the console read it).
  int lastLod = 0;

  // Screen-height fractions below which the next coarser level is drawn
  // (the last: a figure a few pixels tall).
  static constexpr float kLodThresholds[3] = {0.13f, 0.045f, 0.02f};
  static int PickLod(float screenFraction, float bias, int levels);

 private:
  friend class SceneFrameBuilder;
  mutable SkinnedModel* model_ = nullptr;
  mutable const SkinnedMeshPart* part_ = nullptr;
  mutable std::string partName_;
};

}  // namespace engine
