#include "player/InputControl.h"

#include <algorithm>
#include <cmath>

#include "contracts/PrefKeys.h"
#include "contracts/TouchFlags.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Rounding.h"
#include "engine/input/Input.h"
#include "player/FPSPlayer.h"

LONGSHOT_COMPONENT(InputControl);

namespace {

bool Held(const engine::InputSystem* in, std::string_view name) { return in && in->GetButton(name); }
bool Down(const engine::InputSystem* in, std::string_view name) { return in && in->GetButtonDown(name); }
bool Up(const engine::InputSystem* in, std::string_view name) { return in && in->GetButtonUp(name); }
float Axis(const engine::InputSystem* in, std::string_view name) { return in ? in->GetAxis(name) : 0.0f; }
float AxisRaw(const engine::InputSystem* in, std::string_view name) { return in ? in->GetAxisRaw(name) : 0.0f; }
float TouchAxis(const engine::InputSystem* in, std::string_view name) { return in ? in->touch().GetAxis(name) : 0.0f; }

float ButtonPair(bool negative, bool positive) {
  if (negative && !positive) return -1;
  if (positive && !negative) return 1;
  return 0;
}

// One d-pad axis: `value` > 0 drives the positive direction. A press shows
// on the first frame only; a flip to the other side clears only the held
// flag and latch of the side left, its press flag waits for a return to 0.
void DpadAxis(float value, bool& negHold, bool& posHold, bool& negPress, bool& posPress, bool& negLatch,
              bool& posLatch) {
  if (value > 0) {
    negHold = false;
    posHold = true;
    negLatch = false;
    posPress = !posLatch;
    posLatch = true;
  } else if (value < 0) {
    posHold = false;
    posLatch = false;
    negHold = true;
    negPress = !negLatch;
    negLatch = true;
  } else {
    negHold = posHold = negPress = posPress = negLatch = posLatch = false;
  }
}

// The stored look sensitivity as the touch look uses it. The look divides
// by 100 minus the rounded percentage, so a stored 0.995 or more (a damaged
// store, an old slider) would divide by zero or turn the view backwards: the
// value is held to at most 0.99, and one that is not a number reads as the
// default.
float TouchLookSensitivity() {
  const float stored = PrefKeys::Sensitivity.Get();
  if (!std::isfinite(stored)) return PrefKeys::Sensitivity.fallback;
  return std::min(stored, 0.99f);
}

}  // namespace

void InputControl::Reflect(engine::FieldVisitor& v) {
  v.Field("FPSPlayerComponent", FPSPlayerComponent);
  v.Field("deadzone", deadzone);
  v.Field("fireHold", fireHold);
  v.Field("firePress", firePress);
  v.Field("reloadPress", reloadPress);
  v.Field("fireModePress", fireModePress);
  v.Field("jumpHold", jumpHold);
  v.Field("jumpPress", jumpPress);
  v.Field("crouchHold", crouchHold);
  v.Field("proneHold", proneHold);
  v.Field("sprintHold", sprintHold);
  v.Field("zoomHold", zoomHold);
  v.Field("zoomPress", zoomPress);
  v.Field("leanLeftHold", leanLeftHold);
  v.Field("leanRightHold", leanRightHold);
  v.Field("useHold", useHold);
  v.Field("usePress", usePress);
  v.Field("usePressUp", usePressUp);
  v.Field("toggleCameraHold", toggleCameraHold);
  v.Field("toggleCameraDown", toggleCameraDown);
  v.Field("grenadeHold", grenadeHold);
  v.Field("deadzonePress", deadzonePress);
  v.Field("meleePress", meleePress);
  v.Field("flashlightPress", flashlightPress);
  v.Field("holsterPress", holsterPress);
  v.Field("dropPress", dropPress);
  v.Field("bulletTimePress", bulletTimePress);
  v.Field("moveHold", moveHold);
  v.Field("movePress", movePress);
  v.Field("throwHold", throwHold);
  v.Field("helpPress", helpPress);
  v.Field("menuPress", menuPress);
  v.Field("pausePress", pausePress);
  v.Field("selectNextPress", selectNextPress);
  v.Field("selectPrevPress", selectPrevPress);
  v.Field("selectGrenPress", selectGrenPress);
  v.Field("selectWeap1Press", selectWeap1Press);
  v.Field("selectWeap2Press", selectWeap2Press);
  v.Field("selectWeap3Press", selectWeap3Press);
  v.Field("selectWeap4Press", selectWeap4Press);
  v.Field("selectWeap5Press", selectWeap5Press);
  v.Field("selectWeap6Press", selectWeap6Press);
  v.Field("selectWeap7Press", selectWeap7Press);
  v.Field("selectWeap8Press", selectWeap8Press);
  v.Field("selectWeap9Press", selectWeap9Press);
  v.Field("selectWeap0Press", selectWeap0Press);
  v.Field("mouseWheel", mouseWheel);
  v.Field("leftHold", leftHold);
  v.Field("rightHold", rightHold);
  v.Field("forwardHold", forwardHold);
  v.Field("backHold", backHold);
  v.Field("moveXButton", moveXButton);
  v.Field("moveYButton", moveYButton);
  v.Field("moveInput", moveInput);
  v.Field("lookInput", lookInput);
  v.Field("moveX", moveX);
  v.Field("moveY", moveY);
  v.Field("lookX", lookX);
  v.Field("lookY", lookY);
  v.Field("xboxDpadLeftHold", xboxDpadLeftHold);
  v.Field("xboxDpadRightHold", xboxDpadRightHold);
  v.Field("xboxDpadUpHold", xboxDpadUpHold);
  v.Field("xboxDpadDownHold", xboxDpadDownHold);
  v.Field("xboxDpadLeftPress", xboxDpadLeftPress);
  v.Field("xboxDpadRightPress", xboxDpadRightPress);
  v.Field("xboxDpadUpPress", xboxDpadUpPress);
  v.Field("xboxDpadDownPress", xboxDpadDownPress);
  v.Field("xbdpLstate", xbdpLstate);
  v.Field("xbdpRstate", xbdpRstate);
  v.Field("xbdpUstate", xbdpUstate);
  v.Field("xbdpDstate", xbdpDstate);
}

void InputControl::Start() { FPSPlayerComponent = node().GetComponent<FPSPlayer>(); }

void InputControl::Update() { Refresh(); }

float InputControl::AccelerateInput(float input) const {
  return input * 0.125f * std::fabs(input) * 8.0f * engine::Time().smoothDeltaTime * 60.0f;
}

engine::Vec2 InputControl::ApplyDeadzone(engine::Vec2 v) const {
  const float m = glm::length(v);
  if (m < deadzone) return engine::Vec2(0);
  if (m <= 0) return engine::Vec2(0);  // a zero dead zone lets the zero vector through
  return (v / m) * ((m - deadzone) / (1 - deadzone));
}

void InputControl::Refresh() {
  FPSPlayer* player = FPSPlayerComponent.get();
  if (!player || player->restarting) {
    fireHold = false;
    return;
  }
  const engine::InputSystem* input = engine::TheEngine().Service<engine::InputSystem>();
  const bool desktop = engine::IsDesktopPlatform();
  const bool touch = engine::IsTouchPlatform();

  ReadMovementButtons(input);
  ReadSticks(input);
  MapMoveAndLook(input, desktop, touch);
  MapTriggers(input, desktop, touch);
  ReadDpad(input);
  mouseWheel = Axis(input, "Mouse Scroll Wheel");
  ReadButtons(input, desktop, touch);
}

void InputControl::ReadMovementButtons(const engine::InputSystem* input) {
  leftHold = Held(input, "Left");
  rightHold = Held(input, "Right");
  forwardHold = Held(input, "Forward");
  backHold = Held(input, "Back");
  moveXButton = ButtonPair(leftHold, rightHold);
  moveYButton = ButtonPair(backHold, forwardHold);
}

void InputControl::ReadSticks(const engine::InputSystem* input) {
  moveInput = ApplyDeadzone({Axis(input, "Joystick Move X"), Axis(input, "Joystick Move Y")});
  lookInput = {AccelerateInput(Axis(input, "Joystick Look X")), AccelerateInput(Axis(input, "Joystick Look Y"))};
  lookInput = ApplyDeadzone(lookInput);
}

void InputControl::MapMoveAndLook(const engine::InputSystem* input, bool desktop, bool touch) {
  if (desktop) {
    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    lookX = AxisRaw(input, "Mouse X") + lookInput.x;
    lookY = AxisRaw(input, "Mouse Y") + lookInput.y;
  } else if (touch) {
    moveX = TouchAxis(input, "JSHor");
    moveY = TouchAxis(input, "JSVer");
    // The settings slider stores 0..0.99; a higher value divides by less and
    // turns faster. The product is formed in float, as the slider stores it.
    const float s = TouchLookSensitivity();
    const float d = 100.0f - float(engine::RoundHalfEven(100.0f * s));
    const float scale = engine::Time().timeScale;
    lookX = TouchAxis(input, "TPadHor") / d * scale;
    lookY = TouchAxis(input, "TPadVer") / d * scale;
  }
}

void InputControl::MapTriggers(const engine::InputSystem* input, bool desktop, bool touch) {
  if (desktop) {
    fireHold = AxisRaw(input, "Xbox R Trigger") > 0.1f || Held(input, "Fire");
    zoomHold = AxisRaw(input, "Xbox L Trigger") > 0.1f || Held(input, "Zoom");
  } else if (touch) {
    fireHold = TouchFlags::doFire;
    zoomHold = TouchFlags::doZoom;
  }
}

void InputControl::ReadDpad(const engine::InputSystem* input) {
  DpadAxis(Axis(input, "Xbox Dpad X"), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress, xboxDpadRightPress,
           xbdpLstate, xbdpRstate);
  DpadAxis(Axis(input, "Xbox Dpad Y"), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress, xboxDpadUpPress,
           xbdpDstate, xbdpUstate);
}

void InputControl::ReadButtons(const engine::InputSystem* input, bool desktop, bool touch) {
  firePress = Down(input, "Fire");
  zoomPress = Down(input, "Zoom");
  reloadPress = Down(input, "Reload");
  fireModePress = Down(input, "Fire Mode");
  jumpHold = Held(input, "Jump");
  if (desktop) jumpPress = Down(input, "Jump");
  else if (touch) jumpPress = TouchFlags::doJump;
  if (desktop) crouchHold = Held(input, "Crouch");
  else if (touch) crouchHold = TouchFlags::doCrouch;
  proneHold = Held(input, "Prone");
  if (desktop) sprintHold = Held(input, "Sprint");
  else if (touch) sprintHold = TouchFlags::doSprint;
  leanLeftHold = Held(input, "Lean Left");
  leanRightHold = Held(input, "Lean Right");
  useHold = Held(input, "Use");
  usePress = Down(input, "Use");
  usePressUp = Up(input, "Use");
  toggleCameraHold = Held(input, "Toggle Camera");
  toggleCameraDown = input && input->touch().GetButtonDown("Toggle Camera");
  grenadeHold = Held(input, "Throw Grenade");
  meleePress = Down(input, "Melee Attack");
  flashlightPress = Down(input, "Toggle Flashlight");
  holsterPress = Down(input, "Holster Weapon");
  dropPress = Down(input, "Drop Weapon");
  bulletTimePress = Down(input, "Bullet Time");
  deadzonePress = Down(input, "Toggle Deadzone Aiming");
  helpPress = Down(input, "Help");
  menuPress = Down(input, "Main Menu");
  pausePress = Down(input, "Pause");
  if (desktop) selectNextPress = Down(input, "Select Next Weapon");
  else if (touch) selectNextPress = TouchFlags::switchWeapon;
  selectPrevPress = Down(input, "Select Previous Weapon");
  selectGrenPress = Down(input, "Select Next Grenade");
  selectWeap1Press = Down(input, "Select Weapon 1");
  selectWeap2Press = Down(input, "Select Weapon 2");
  selectWeap3Press = Down(input, "Select Weapon 3");
  selectWeap4Press = Down(input, "Select Weapon 4");
  selectWeap5Press = Down(input, "Select Weapon 5");
  selectWeap6Press = Down(input, "Select Weapon 6");
  selectWeap7Press = Down(input, "Select Weapon 7");
  selectWeap8Press = Down(input, "Select Weapon 8");
  selectWeap9Press = Down(input, "Select Weapon 9");
  selectWeap0Press = Down(input, "Select Weapon 0");
}
