/*
 * Turns look input into yaw and pitch and writes the result to the rig's rotation. Awake takes the
 * base rotation, Start finds the input through the camera's player, and Update adds each frame's
 * look to rotationX and rotationY. Weapon climb stays apart in recoilX and recoilY, is added on
 * top, and joins the aim only at a limit.
 */
#include "player/SmoothMouseLook.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/RigidBody.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/InputControl.h"

LONGSHOT_COMPONENT(SmoothMouseLook);

namespace {

// Signed shortest turn from a to b in degrees.
float DeltaAngle(float a, float b) {
  // From 350 to 10 the remainder is -340, which becomes a turn of 20 rather than one nearly all
  // the way round.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace

// xRotation and yRotation are not listed; Update rebuilds them from the angles.
void SmoothMouseLook::Reflect(engine::FieldVisitor& v) {
  v.Field("InputComponent", InputComponent);
  v.Field("playerObj", playerObj);
  v.Field("FPSPlayerComponent", FPSPlayerComponent);
  v.Field("sensitivity", sensitivity);
  v.Field("sensitivityAmt", sensitivityAmt);
  v.Field("minimumX", minimumX);
  v.Field("maximumX", maximumX);
  v.Field("minimumY", minimumY);
  v.Field("maximumY", maximumY);
  v.Field("rotationX", rotationX);
  v.Field("rotationY", rotationY);
  v.Field("inputY", inputY);
  v.Field("horizontalDelta", horizontalDelta);
  v.Field("smoothSpeed", smoothSpeed);
  v.Field("playerMovedTime", playerMovedTime);
  v.Field("originalRotation", originalRotation);
  v.Field("recoilX", recoilX);
  v.Field("recoilY", recoilY);
  v.Field("dzAiming", dzAiming);
  v.Field("invertVerticalLook", invertVerticalLook);
  v.Field("thirdPerson", thirdPerson);
  v.Field("tpIdleCamRotate", tpIdleCamRotate);
}

// 370 becomes 10 and -400 becomes -40 before the clamp. The remainder stays short of 360, so yaw
// limits of -360 and 360 wrap the angle and do not stop the turn.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
  angle = std::fmod(angle, 360.0f);
  return std::clamp(angle, min, max);
}

void SmoothMouseLook::Awake() {
  const engine::Node* parent = node().parent();
  const engine::Vec3 e = parent ? parent->eulerAngles() : engine::Vec3(0);
  // Roll is dropped so that the rig starts level.
  originalRotation = engine::EulerDegrees({e.x, e.y, 0});
}

void SmoothMouseLook::Start() {
  // The player is found through the camera control on the rig's camera.
  CameraControl* cc = node().GetComponentInChildren<CameraControl>(true);
  if (cc && cc->playerObj) playerObj = cc->playerObj;
  if (playerObj) {
    InputComponent = playerObj->GetComponent<InputControl>();
    FPSPlayerComponent = playerObj->GetComponent<FPSPlayer>();
  }
  // Update sets the rotation itself, so physics must not turn the body as well.
  if (auto* rb = node().GetComponent<engine::RigidBody>()) rb->freezeRotation = true;
  sensitivityAmt = sensitivity;
}

void SmoothMouseLook::Update() {
  const engine::Clock& clock = engine::Time();
  // A paused game leaves the view alone, and the division by scale below needs it above zero.
  if (clock.timeScale <= 0 || clock.smoothDeltaTime <= 0) return;
  InputControl* input = InputComponent.get();
  const float lookX = input ? input->lookX : 0;
  const float lookY = input ? input->lookY : 0;
  const float scale = clock.timeScale;

  const float oldRotationX = rotationX;
  if (!dzAiming) {
    rotationX += lookX * sensitivityAmt * scale;
    if (invertVerticalLook) rotationY -= lookY * sensitivityAmt * scale;
    else rotationY += lookY * sensitivityAmt * scale;
  }
  // A climb that would carry the view past its limit becomes part of the
  // aim, so the view does not sink back when the climb settles. The headroom
  // is what is left above this frame's aim.
  if (maximumY - rotationY - lookY * sensitivityAmt * scale < recoilY) {
    // With a limit of 85, an aim of 80, no look input and a climb of 6, the headroom of 5 is too
    // small: the aim becomes 86, the climb 0, and the clamp below brings the aim to 85.
    rotationY += recoilY;
    recoilY = 0;
  }
  if (maximumX - rotationX - lookX * sensitivityAmt * scale < recoilX) {
    rotationX += recoilX;
    recoilX = 0;
  }
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  // The limits shift by the climb so that the sum stays in range: with a climb of 5 the aim may
  // reach 80, and the view 85.
  rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
  inputY = rotationY + recoilY;

  xRotation = glm::angleAxis(glm::radians(rotationX + recoilX), engine::Vec3(0, 1, 0));
  yRotation = glm::angleAxis(glm::radians(rotationY + recoilY), engine::Vec3(-1, 0, 0));
  // Going from 359 to a wrapped 2 counts as 3 degrees.
  horizontalDelta = DeltaAngle(oldRotationX, rotationX);

  if (thirdPerson) return;
  const engine::Quat target = originalRotation * xRotation * yRotation;
  engine::Quat q;
  if (float(clock.time) < playerMovedTime + 0.1f) {
    q = target;
  } else {
    // At 60 frames per second and normal speed, 0.35 closes 35% of the gap per frame. Dividing by
    // scale makes up for a frame time shortened by slow motion, and the clamp prevents overshoot.
    const float t = std::clamp(smoothSpeed * clock.smoothDeltaTime * 60 / scale, 0.0f, 1.0f);
    q = glm::slerp(node().rotation(), target, t);
  }
  const engine::Vec3 e = engine::ToEulerDegrees(q);
  // The blend can pick up roll between two yaw and pitch poses, so it is removed here.
  node().SetRotation(engine::EulerDegrees({e.x, e.y, 0}));
}
