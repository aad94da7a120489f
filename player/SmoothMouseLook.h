#pragma once
// Turns the camera rig: yaw and pitch from the input record's look axes,
// with limits, smoothing and the view climb the weapons add. The rig is a
// scene object of its own, not a child of the player body; the body turns
// to the rig's yaw (FPSRigidBodyWalker) and the camera control places the
// rig at the player's eye every frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}
class InputControl;
class FPSPlayer;

class SmoothMouseLook : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(SmoothMouseLook)
 public:
  engine::Ref<InputControl> InputComponent;
  engine::Ref<engine::Node> playerObj;
  engine::Ref<FPSPlayer> FPSPlayerComponent;

  float sensitivity = 4;
  float sensitivityAmt = 4;  // in use; aiming scales it by the weapon's zoom sensitivity
  float minimumX = -360, maximumX = 360;
  float minimumY = -85, maximumY = 85;
  float rotationX = 0, rotationY = 0;
  engine::Quat xRotation{1, 0, 0, 0};
  engine::Quat yRotation{1, 0, 0, 0};
  float inputY = 0;  // effective pitch in degrees, up positive
  float horizontalDelta = 0;
  float smoothSpeed = 0.35f;
  float playerMovedTime = 0;  // until 0.1 s after this the rig snaps to its target
  // The view turns from here. Set in Awake from the rig parent's angles so
  // that the mission controller's write at its Start (the level's start
  // point) always comes last.
  engine::Quat originalRotation{1, 0, 0, 0};
  float recoilX = 0, recoilY = 0;  // view climb of the weapons
  bool dzAiming = false;           // the look input does not turn the view
  bool invertVerticalLook = false;
  bool thirdPerson = false;
  bool tpIdleCamRotate = false;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  // The angle less its remainder-of-360 turns (sign kept), clamped.
  static float ClampAngle(float angle, float min, float max);
};
