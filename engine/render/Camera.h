#pragma once
// A camera draws the scene from its node: looking along the node's forward
// (+Z), up along its up (+Y). Cameras draw in order of depth, lowest first;
// a later camera with clearFlags DepthOnly draws over the earlier one (the
// weapon camera over the world camera).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {

enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

// A ray from a camera into the world.
struct CameraRay {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
};

class Camera : public Component {
  LONGSHOT_COMPONENT_TYPE(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  CameraClear clearFlags = CameraClear::Skybox;
  int depth = 0;
  LayerMask cullingMask{0xFFFFFFFFu};  // layers this camera draws
  Vec4 rect{0, 0, 1, 1};  // viewport as fractions of the screen: x, y (from the bottom), width, height

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  float aspect() const;  // of its viewport on the current screen
  // Right-handed GL view space (the flip from the scene's +Z forward is here).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  // World point to viewport (0..1, y up, z = distance along forward).
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  // Viewport point (0..1, y up) to a ray from the near plane.
  CameraRay ViewportPointToRay(Vec2 viewport) const;
  // What the player sees: the camera tagged "MainCamera", else the
  // lowest-depth camera that clears the screen, in the active scene.
  static Camera* Main();
};

}  // namespace engine
