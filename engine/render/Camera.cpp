/*
 * Builds view and projection matrices from a node's pose and the lens fields, and uses them to
 * convert points between world and viewport. Enabling puts the camera in RenderRegistry and
 * disabling takes it out; Main searches that list. The matrices are worked out afresh on each
 * call, so a changed field or a moved node needs no refresh.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Screen.h"

namespace engine {

LONGSHOT_COMPONENT(Camera);

void Camera::Reflect(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClipPlane", nearClipPlane);
  v.Field("farClipPlane", farClipPlane);
  v.Field("backgroundColor", backgroundColor);
  static const std::vector<const char*> clears{"Skybox", "SolidColor", "DepthOnly", "Nothing"};
  v.Enum("clearFlags", clearFlags, clears);
  v.Field("depth", depth);
  v.Field("cullingMask", cullingMask);
  v.Field("rect", rect);
}

void Camera::OnEnable() { RenderRegistry::Get().cameras.Add(this); }
void Camera::OnDisable() { RenderRegistry::Get().cameras.Remove(this); }

float Camera::aspect() const {
  const Vec2 s = ScreenSize();
  const float w = s.x * rect.z, h = s.y * rect.w;
  return h > 0 ? w / h : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  const Vec3 p = node().position();
  const Quat q = node().rotation();
  const Mat4 world = glm::translate(Mat4(1), p) * glm::mat4_cast(q);
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
  // A near of 0 becomes 0.001 and a far of 0 then becomes 0.002, so the perspective does not
  // divide by an empty depth range.
  const float n = std::max(nearClipPlane, 1e-3f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec4 clip = ProjectionMatrix() * ViewMatrix() * Vec4(world, 1);
  const float w = clip.w != 0 ? clip.w : 1e-6f;
  // The third value is the undivided clip.w: a point 10 units straight ahead gives (0.5, 0.5, 10).
  // Behind the camera it is negative and x and y come out mirrored, so test z before using them.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, clip.w};
}

CameraRay Camera::ViewportPointToRay(Vec2 vp) const {
  const Mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
  Vec4 a = inv * Vec4(vp.x * 2 - 1, vp.y * 2 - 1, -1, 1);
  Vec4 b = inv * Vec4(vp.x * 2 - 1, vp.y * 2 - 1, 1, 1);
  const Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

Camera* Camera::Main() {
  Engine* engine = Engine::Current();
  const Scene* scene = engine ? engine->activeScene() : nullptr;
  Camera* best = nullptr;
  for (Camera* c : RenderRegistry::Get().cameras.items()) {
    if ((scene && &c->scene() != scene) || !c->isActiveAndEnabled()) continue;
    if (c->node().tag == "MainCamera") return c;
    const bool clears = c->clearFlags == CameraClear::Skybox || c->clearFlags == CameraClear::SolidColor;
    const bool bestClears = best && (best->clearFlags == CameraClear::Skybox || best->clearFlags == CameraClear::SolidColor);
    // A camera that clears beats one that does not, whatever their depths. Between equals the
    // lower depth wins, and a tie keeps the one met first.
    if (!best || (clears && !bestClears) || (clears == bestClears && c->depth < best->depth)) best = c;
  }
  return best;
}

}  // namespace engine
