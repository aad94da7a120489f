#pragma once
// The one place where raw input becomes the player's input record. Every
// other player and weapon component reads these fields and never asks the
// input system itself, so swapping keyboard for touch changes nothing else.
//
// Desktop platforms read named buttons and axes; touch platforms take the
// on-screen buttons from the HUD's static flags and move/look from the
// on-screen joystick and touch-pad. Buttons without an on-screen counterpart
// are read from the named inputs everywhere (on a bare phone they stay false).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class InputSystem;
}
class FPSPlayer;

class InputControl : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(InputControl)
 public:
  engine::Ref<FPSPlayer> FPSPlayerComponent;

  bool fireHold = false;
  bool firePress = false;
  bool reloadPress = false;
  bool fireModePress = false;
  bool jumpHold = false;
  bool jumpPress = false;
  bool crouchHold = false;
  bool proneHold = false;
  bool sprintHold = false;
  bool zoomHold = false;
  bool zoomPress = false;
  bool leanLeftHold = false;
  bool leanRightHold = false;
  bool useHold = false;
  bool usePress = false;
  bool usePressUp = false;
  bool toggleCameraHold = false;
  bool toggleCameraDown = false;
  bool grenadeHold = false;
  bool deadzonePress = false;
  bool meleePress = false;
  bool flashlightPress = false;
  bool holsterPress = false;
  bool dropPress = false;
  bool bulletTimePress = false;
  // Reserved for object dragging; the mapper never sets them.
  bool moveHold = false;
  bool movePress = false;
  bool throwHold = false;
  bool helpPress = false;
  bool menuPress = false;
  bool pausePress = false;
  bool selectNextPress = false;
  bool selectPrevPress = false;
  bool selectGrenPress = false;
  bool selectWeap1Press = false;
  bool selectWeap2Press = false;
  bool selectWeap3Press = false;
  bool selectWeap4Press = false;
  bool selectWeap5Press = false;
  bool selectWeap6Press = false;
  bool selectWeap7Press = false;
  bool selectWeap8Press = false;
  bool selectWeap9Press = false;
  bool selectWeap0Press = false;
  float mouseWheel = 0;
  bool leftHold = false;
  bool rightHold = false;
  bool forwardHold = false;
  bool backHold = false;
  float moveXButton = 0;
  float moveYButton = 0;
  float deadzone = 0.2f;  // radius of the analogue sticks' dead zone
  engine::Vec2 moveInput{0};
  engine::Vec2 lookInput{0};
  float moveX = 0;
  float moveY = 0;
  float lookX = 0;
  float lookY = 0;
  bool xboxDpadLeftHold = false;
  bool xboxDpadRightHold = false;
  bool xboxDpadUpHold = false;
  bool xboxDpadDownHold = false;
  bool xboxDpadLeftPress = false;
  bool xboxDpadRightPress = false;
  bool xboxDpadUpPress = false;
  bool xboxDpadDownPress = false;
  // Latches so a held d-pad direction reports its press on one frame only.
  bool xbdpLstate = false;
  bool xbdpRstate = false;
  bool xbdpUstate = false;
  bool xbdpDstate = false;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // A look-stick value squared (sign kept) and scaled to the frame time, so
  // small deflections aim finely and a full one turns about 1 per frame at 60 Hz.
  float AccelerateInput(float input) const;
  // Radial dead zone: inside `deadzone` nothing, outside rescaled to start at 0.
  engine::Vec2 ApplyDeadzone(engine::Vec2 v) const;
  // One refresh of the record; Update calls it every frame.
  void Refresh();

 private:
  void ReadMovementButtons(const engine::InputSystem* input);
  void ReadSticks(const engine::InputSystem* input);
  void MapMoveAndLook(const engine::InputSystem* input, bool desktop, bool touch);
  void ReadDpad(const engine::InputSystem* input);
  void ReadButtons(const engine::InputSystem* input, bool desktop, bool touch);
};
