// The skinned parts of a pass: culled by their bind-pose bounds grown to
// allow for the pose, given a level of detail by their height on screen
// (scaled by the preset's share of detail, so Low coarsens them sooner),
// and handed the joint matrices of their model (once per model per pass).
#include <algorithm>

#include "engine/anim/ModelAsset.h"
#include "engine/anim/SkinnedModel.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SceneFrame.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {

bool SphereVisible(const Mat4& viewProj, const Vec3& c, float r) {
  const Vec4 rows[4] = {Vec4(viewProj[0][0], viewProj[1][0], viewProj[2][0], viewProj[3][0]),
                        Vec4(viewProj[0][1], viewProj[1][1], viewProj[2][1], viewProj[3][1]),
                        Vec4(viewProj[0][2], viewProj[1][2], viewProj[2][2], viewProj[3][2]),
                        Vec4(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3])};
  const Vec4 planes[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                          rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
  for (const Vec4& p : planes) {
    const float len = glm::length(Vec3(p));
    if (len > 0 && (glm::dot(Vec3(p), c) + p.w) / len < -r) return false;
  }
  return true;
}

}  // namespace

void SceneFrameBuilder::AddSkinned(const Scene& scene, CameraPass& pass, uint32_t mask, SceneFrame& out) {
  pass.firstSkinned = uint32_t(out.skinned.size());
  paletteOffsets_.clear();
  for (SkinnedMeshRenderer* r : RenderRegistry::Get().skinnedRenderers.items()) {
    if (&r->scene() != &scene || !r->isActiveAndEnabled() || r->node().layer < 0 || r->node().layer >= 32 ||
        !((mask >> r->node().layer) & 1u))
      continue;
    const SkinnedMeshPart* part = r->part();
    SkinnedModel* model = r->model();
    if (!part || !model || part->lods.empty()) continue;
    const Mat4 world = model->node().localToWorld();
    // Poses reach past the bind pose (an arm raised, a body fallen), so the
    // bind bounds are grown by a metre all round before culling.
    const Vec3 centre = Vec3(world * Vec4((part->boundsMin + part->boundsMax) * 0.5f, 1));
    const float radius = glm::length(part->boundsMax - part->boundsMin) * 0.5f + 1.0f;
    if (!SphereVisible(pass.viewProjection, centre, radius)) {
      ++out.culled;
      continue;
    }
    const float distance = std::max(glm::length(centre - pass.position), 0.01f);
    const float screen = (radius - 1.0f) * pass.projection[1][1] / distance * sceneScale_;
    const int levels = int(part->lods.size());
    const int lod = r->forceLod >= 0 ? std::min(r->forceLod, levels - 1)
                                     : SkinnedMeshRenderer::PickLod(screen, r->lodBias * detailScale_, levels);
    r->lastLod = lod;

    uint32_t first = 0;
    auto found = std::find_if(paletteOffsets_.begin(), paletteOffsets_.end(),
                              [model](const auto& p) { return p.first == model; });
    if (found != paletteOffsets_.end()) {
      first = found->second;
    } else {
      first = uint32_t(out.joints.size());
      const std::vector<Mat4>& palette = model->SkinPalette();
      out.joints.insert(out.joints.end(), palette.begin(), palette.end());
      paletteOffsets_.push_back({model, first});
    }
    const uint32_t count = uint32_t(std::max<size_t>(1, model->asset().joints.size()));

    const std::string& materialName = r->material.empty() ? part->material : r->material;
    const Material* mat = nullptr;
    Color albedo = part->color;
    if (!materialName.empty() && (materials_.Has(materialName) || !r->material.empty())) {
      mat = &materials_.Get(materialName);
      albedo = mat->Albedo();
    } else {
      mat = &materials_.Get("Default");
    }
    const Picture* tex = mat->texture.empty() ? nullptr : &pictures_.Get(mat->texture);
    const Color& tint = r->color;
    out.skinned.push_back({&part->lods[size_t(lod)], mat, tex, world,
                           Vec4(albedo.r * tint.r, albedo.g * tint.g, albedo.b * tint.b, albedo.a * tint.a), first,
                           count, mat->unlit ? 0u : LightsReaching(pass.lights, centre, radius)});
    out.skinned.back().normalMap = normalMaps_.For(*mat);
    out.triangles += part->lods[size_t(lod)].triangleCount();
    ++out.drawCalls;
  }
  pass.skinnedCount = uint32_t(out.skinned.size()) - pass.firstSkinned;
}

}  // namespace engine
