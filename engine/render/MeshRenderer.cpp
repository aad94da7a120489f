/*
 * Keeps an enabled renderer listed in the RenderRegistry and works out the matrix it is drawn
 * with. CapturePose stores the last two stepped poses along with the transform version they belong
 * to. DrawMatrix blends them only while that version still holds, and otherwise uses the node's
 * live matrix, cached by version.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(MeshRenderer);

void MeshRenderer::Reflect(FieldVisitor& v) {
  v.Field("mesh", mesh);
  v.Field("material", material);
  v.Field("color", color);
  v.Field("interpolate", interpolate);
  v.Field("castShadows", castShadows);
  v.Field("lodMesh", lodMesh);
  v.Field("lodDistance", lodDistance);
  v.Field("drawDistance", drawDistance);
}

void MeshRenderer::CheckDetailFields() {
  const auto bad = [this](const char* field, const std::string& why) {
    Log::Warning("<color=red>MeshRenderer:</color> " + node().Path() + ": " + field + " " + why);
  };
  // Each pair points at the member, so writing through it repairs the field itself. This runs
  // before the checks below so that they compare finite numbers; NaN passes a plain "< 0" test.
  for (auto [name, value] : {std::pair<const char*, float*>{"lodDistance", &lodDistance}, {"drawDistance", &drawDistance}})
    if (!std::isfinite(*value) || *value < 0) {
      bad(name, "must be a distance of 0 or more metres, got " + std::to_string(*value) + "; using 0 (off)");
      *value = 0;
    }
  if (!lodMesh.empty() && lodDistance <= 0) bad("lodMesh", "\"" + lodMesh + "\" has no lodDistance, so it is never drawn");
  if (lodMesh.empty() && lodDistance > 0) {
    bad("lodDistance", "is set without a lodMesh; using 0 (off)");
    lodDistance = 0;
  }
  if (lodDistance > 0 && drawDistance > 0 && lodDistance >= drawDistance)
    bad("lodDistance", "is not nearer than drawDistance, so lodMesh is never drawn");
}

void MeshRenderer::OnEnable() {
  CheckDetailFields();
  RenderRegistry::Get().meshRenderers.Add(this);
  // The next capture then sets both poses alike, so a re-enabled renderer does not glide in from
  // its old place.
  captured_ = false;
}
void MeshRenderer::OnDisable() { RenderRegistry::Get().meshRenderers.Remove(this); }

MeshRenderer::Pose MeshRenderer::Current() const {
  return {node().position(), node().rotation(), node().lossyScale()};
}

void MeshRenderer::CapturePose() {
  const uint64_t v = node().transformVersion();
  if (!captured_) {
    previous_ = current_ = Current();
    captured_ = true;
    moving_ = false;
  } else if (v != capturedVersion_) {
    previous_ = current_;
    current_ = Current();
    moving_ = true;
  } else if (moving_) {
    // The first step without movement closes the gap between the poses. Without it the node would
    // keep swinging between its last two poses as alpha runs.
    previous_ = current_;
    moving_ = false;
  }
  capturedVersion_ = v;
}

Mat4 MeshRenderer::DrawMatrix(float alpha) {
  const uint64_t v = node().transformVersion();
  // A different version means the node was moved after the last step, so the captured poses are
  // out of date.
  if (interpolate && captured_ && moving_ && v == capturedVersion_) {
    const Vec3 p = glm::mix(previous_.position, current_.position, alpha);
    const Quat q = glm::slerp(previous_.rotation, current_.rotation, alpha);
    const Vec3 s = glm::mix(previous_.scale, current_.scale, alpha);
    return glm::translate(Mat4(1), p) * glm::mat4_cast(q) * glm::scale(Mat4(1), s);
  }
  if (v != cachedVersion_) {
    cached_ = node().localToWorld();
    cachedVersion_ = v;
  }
  return cached_;
}

}  // namespace engine
