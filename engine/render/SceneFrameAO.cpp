// The baked sky light's part of a frame: the map is baked from the
// triangles of the renderers the sun's shadow map draws that stay where
// they are, and baked again only when that set changes (a scene loaded, a
// barrel blown up).
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/SceneFrame.h"

namespace engine {

void SceneFrameBuilder::BuildAmbientOcclusion(const Scene& scene, bool enabled, uint32_t layers, SceneFrame& out) {
  FrameAmbientOcclusion& ao = out.ambientOcclusion;
  ao = FrameAmbientOcclusion{};
  if (!enabled) return;
  const uint64_t sig = CasterSignature(scene, layers);
  if (aoVersion_ == 0 || sig != aoSignature_) {
    aoSignature_ = sig;
    BakeAmbientOcclusion(scene, layers);
    ++aoVersion_;
  }
  ao.enabled = true;
  ao.version = aoVersion_;
  ao.map = &aoMap_;
}

void SceneFrameBuilder::BakeAmbientOcclusion(const Scene& scene, uint32_t layers) {
  const auto start = std::chrono::steady_clock::now();
  const RenderRegistry& reg = RenderRegistry::Get();
  // The casters' world bounds first: the map's extent and height range.
  Vec3 lo(1e30f), hi(-1e30f);
  for (MeshRenderer* r : reg.meshRenderers.items()) {
    if (!CastsShadow(*r, scene, layers)) continue;
    const MeshData& mesh = *static_cast<const MeshData*>(r->resolvedMesh_);
    const Mat4 model = r->DrawMatrix(1);
    for (int c = 0; c < 8; ++c) {
      const Vec3 corner((c & 1) ? mesh.boundsMax.x : mesh.boundsMin.x, (c & 2) ? mesh.boundsMax.y : mesh.boundsMin.y,
                        (c & 4) ? mesh.boundsMax.z : mesh.boundsMin.z);
      const Vec3 w = Vec3(model * Vec4(corner, 1));
      if (!std::isfinite(w.x + w.y + w.z)) continue;
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
  }
  aoMap_.Begin(lo, hi, scene.name());
  size_t triangles = 0;
  for (MeshRenderer* r : reg.meshRenderers.items()) {
    if (!CastsShadow(*r, scene, layers)) continue;
    const MeshData& mesh = *static_cast<const MeshData*>(r->resolvedMesh_);
    const Mat4 model = r->DrawMatrix(1);
    const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(model)));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const MeshVertex& va = mesh.vertices[mesh.indices[i]];
      const MeshVertex& vb = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& vc = mesh.vertices[mesh.indices[i + 2]];
      const Vec3 a = Vec3(model * Vec4(va.position, 1));
      const Vec3 b = Vec3(model * Vec4(vb.position, 1));
      const Vec3 c = Vec3(model * Vec4(vc.position, 1));
      Vec3 n = glm::cross(b - a, c - a);
      const float len = glm::length(n);
      if (!(len > 1e-12f)) continue;
      n /= len;
      // The face's own normal, turned the way its vertices' normals point,
      // so a mirroring scale or either winding convention gives outward.
      if (glm::dot(n, normals * (va.normal + vb.normal + vc.normal)) < 0) n = -n;
      aoMap_.AddTriangle(a, b, c, n.y);
      ++triangles;
    }
  }
  aoMap_.Finish();
  if (aoMap_.empty()) return;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  char line[200];
  std::snprintf(line, sizeof line, "Render: ambient occlusion of '%s': %dx%d texels of %.2f m from %zu triangles in %.1f ms",
                scene.name().c_str(), aoMap_.width(), aoMap_.height(), double(aoMap_.texel()), triangles, ms);
  Log::Info(line);
}

}  // namespace engine
