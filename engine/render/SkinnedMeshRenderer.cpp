/*
 * Links a renderer to the skinned model it finds through its node's parents, and to the part of
 * that model named by `mesh`. Both are looked up on first use and kept, and the level of detail is
 * worked out from numbers alone.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <iterator>

#include "engine/anim/SkinnedModel.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(SkinnedMeshRenderer);

SkinnedMeshRenderer::SkinnedMeshRenderer() {
  mesh.clear();
  material.clear();
  interpolate = false;
}

void SkinnedMeshRenderer::Reflect(FieldVisitor& v) {
  MeshRenderer::Reflect(v);
  v.Field("lodBias", lodBias);
  v.Field("forceLod", forceLod);
}

void SkinnedMeshRenderer::OnEnable() { RenderRegistry::Get().skinnedRenderers.Add(this); }
void SkinnedMeshRenderer::OnDisable() { RenderRegistry::Get().skinnedRenderers.Remove(this); }

SkinnedModel* SkinnedMeshRenderer::model() const {
  if (!model_) model_ = node().GetComponentInParent<SkinnedModel>();
  return model_;
}

const SkinnedMeshPart* SkinnedMeshRenderer::part() const {
  // Changing `mesh` makes the kept part stale, so the name it was found under is compared first.
  if (part_ && partName_ == mesh) return part_;
  SkinnedModel* m = model();
  if (!m) return nullptr;
  partName_ = mesh;
  part_ = m->asset().FindPart(mesh);
  if (!part_ && m->asset().valid)
    Log::Warning("<color=red>SkinnedMeshRenderer:</color> " + node().Path() + ": " + m->model + " has no mesh \"" +
                 mesh + "\"");
  return part_;
}

int SkinnedMeshRenderer::PickLod(float screenFraction, float bias, int levels) {
  int lod = 0;
  // A bias of 0.5 turns a screen share of 0.4 into 0.2, so coarser levels come sooner.
  const float f = screenFraction * std::max(bias, 0.01f);
  while (lod < int(std::size(kLodThresholds)) && f < kLodThresholds[lod]) ++lod;
  // With two levels the result stops at 1; with none it is 0.
  return std::min(lod, std::max(levels - 1, 0));
}

}  // namespace engine
