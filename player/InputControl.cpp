/*
 * Rebuilds the player's input record once per frame from named buttons, axes and the touch
 * controls. Refresh does the work in a fixed order: keys and sticks are read into intermediate
 * fields, the mapping step merges these into move and look, and look inversion follows. The d-pad,
 * the wheel and the button table come last and do not depend on the mapping. The only state
 * carried on purpose from one frame to the next is the set of d-pad latches, which turn a held
 * direction into a single press.
 */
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

// These wrappers make a missing input system read as released buttons and zero axes, so the
// readers below can pass a null pointer on.
bool Held(const engine::InputSystem* in, std::string_view name) { return in && in->GetButton(name); }
bool Down(const engine::InputSystem* in, std::string_view name) { return in && in->GetButtonDown(name); }
bool Up(const engine::InputSystem* in, std::string_view name) { return in && in->GetButtonUp(name); }
float Axis(const engine::InputSystem* in, std::string_view name) { return in ? in->GetAxis(name) : 0.0f; }
float AxisRaw(const engine::InputSystem* in, std::string_view name) { return in ? in->GetAxisRaw(name) : 0.0f; }
float TouchAxis(const engine::InputSystem* in, std::string_view name) { return in ? in->touch().GetAxis(name) : 0.0f; }

// Opposite keys held together cancel to 0, the same result as no key at all.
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
    // The press is taken from the latch before the latch is set; the other way round it would
    // never be true. With the axis at 1 for two frames, the press is true and then false while the
    // hold stays true.
    posPress = !posLatch;
    posLatch = true;
  } else if (value < 0) {
    posHold = false;
    posLatch = false;
    negHold = true;
    negPress = !negLatch;
    negLatch = true;
  } else {
    // Only a return to the centre clears both latches, which lets the next push in either
    // direction count as a new press.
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
  // Tested before the clamp because std::min would hand a NaN straight back, every comparison with
  // it being false. Infinities take the default here too.
  if (!std::isfinite(stored)) return PrefKeys::Sensitivity.fallback;
  // At the cap of 0.99 the divisor in MapMoveAndLook is 100 - 99 = 1, the smallest it can get.
  return std::min(stored, 0.99f);
}

enum class Edge { Held, Down, Up };

// One button of the input record: the named input it reads (held, pressed
// this frame or released this frame) and, where the phones have an
// on-screen control for it, the HUD's touch flag that replaces it there.
// A game pad trigger past its threshold also counts for the two it names.
struct ButtonMapping {
  // A pointer to member, so one loop in ReadButtons can fill any bool of the record.
  bool InputControl::*field;
  const char* name;
  Edge edge;
  // Points at the live flag, which is read again at each refresh; null means the named input is
  // used on all platforms.
  const bool* touchFlag = nullptr;
  const char* trigger = nullptr;
};

// The comparison is strict, so a trigger at exactly the threshold still counts as released.
constexpr float kTriggerThreshold = 0.1f;

// Each field appears in one row only, so the order of the rows does not matter. One name may feed
// several fields: "Use" fills the hold, the press and the release. A new button needs a bool in
// the record, a row here and a line in Reflect.
constexpr ButtonMapping kButtons[] = {
    {&InputControl::fireHold, "Fire", Edge::Held, &TouchFlags::doFire, "Xbox R Trigger"},
    {&InputControl::zoomHold, "Zoom", Edge::Held, &TouchFlags::doZoom, "Xbox L Trigger"},
    {&InputControl::firePress, "Fire", Edge::Down},
    {&InputControl::zoomPress, "Zoom", Edge::Down},
    {&InputControl::reloadPress, "Reload", Edge::Down},
    {&InputControl::fireModePress, "Fire Mode", Edge::Down},
    {&InputControl::jumpHold, "Jump", Edge::Held},
    {&InputControl::jumpPress, "Jump", Edge::Down, &TouchFlags::doJump},
    {&InputControl::crouchHold, "Crouch", Edge::Held, &TouchFlags::doCrouch},
    {&InputControl::proneHold, "Prone", Edge::Held},
    {&InputControl::sprintHold, "Sprint", Edge::Held, &TouchFlags::doSprint},
    {&InputControl::leanLeftHold, "Lean Left", Edge::Held},
    {&InputControl::leanRightHold, "Lean Right", Edge::Held},
    {&InputControl::useHold, "Use", Edge::Held},
    {&InputControl::usePress, "Use", Edge::Down},
    {&InputControl::usePressUp, "Use", Edge::Up},
    {&InputControl::toggleCameraHold, "Toggle Camera", Edge::Held},
    {&InputControl::grenadeHold, "Throw Grenade", Edge::Held},
    {&InputControl::meleePress, "Melee Attack", Edge::Down},
    {&InputControl::flashlightPress, "Toggle Flashlight", Edge::Down},
    {&InputControl::holsterPress, "Holster Weapon", Edge::Down},
    {&InputControl::dropPress, "Drop Weapon", Edge::Down},
    {&InputControl::bulletTimePress, "Bullet Time", Edge::Down},
    {&InputControl::deadzonePress, "Toggle Deadzone Aiming", Edge::Down},
    {&InputControl::helpPress, "Help", Edge::Down},
    {&InputControl::menuPress, "Main Menu", Edge::Down},
    {&InputControl::pausePress, "Pause", Edge::Down},
    {&InputControl::selectNextPress, "Select Next Weapon", Edge::Down, &TouchFlags::switchWeapon},
    {&InputControl::selectPrevPress, "Select Previous Weapon", Edge::Down},
    {&InputControl::selectGrenPress, "Select Next Grenade", Edge::Down},
    {&InputControl::selectWeap1Press, "Select Weapon 1", Edge::Down},
    {&InputControl::selectWeap2Press, "Select Weapon 2", Edge::Down},
    {&InputControl::selectWeap3Press, "Select Weapon 3", Edge::Down},
    {&InputControl::selectWeap4Press, "Select Weapon 4", Edge::Down},
    {&InputControl::selectWeap5Press, "Select Weapon 5", Edge::Down},
    {&InputControl::selectWeap6Press, "Select Weapon 6", Edge::Down},
    {&InputControl::selectWeap7Press, "Select Weapon 7", Edge::Down},
    {&InputControl::selectWeap8Press, "Select Weapon 8", Edge::Down},
    {&InputControl::selectWeap9Press, "Select Weapon 9", Edge::Down},
    {&InputControl::selectWeap0Press, "Select Weapon 0", Edge::Down},
};

}  // namespace

void InputControl::Reflect(engine::FieldVisitor& v) {
  v.Field("FPSPlayerComponent", FPSPlayerComponent);
  // A value written through the visitor lasts only until the next full Refresh, which replaces it
  // with the stored setting.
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

// Looks on this component's own node and replaces a reference set earlier. Without a player there,
// Refresh stops at its first check.
void InputControl::Start() { FPSPlayerComponent = node().GetComponent<FPSPlayer>(); }

void InputControl::Update() { Refresh(); }

float InputControl::AccelerateInput(float input) const {
  return input * 0.125f * std::fabs(input) * 8.0f * engine::Time().smoothDeltaTime * 60.0f;
}

// Works on the length and keeps the direction. With a dead zone of 0.2, a length of 0.6 becomes
// 0.4 / 0.8 = 0.5 and a length of 1 stays 1. The dead zone has to be below 1, as 1 - deadzone is
// the divisor.
engine::Vec2 InputControl::ApplyDeadzone(engine::Vec2 v) const {
  const float m = glm::length(v);
  if (m < deadzone) return engine::Vec2(0);
  if (m <= 0) return engine::Vec2(0);  // a zero dead zone lets the zero vector through
  return (v / m) * ((m - deadzone) / (1 - deadzone));
}

void InputControl::Refresh() {
  FPSPlayer* player = FPSPlayerComponent.get();
  if (!player || player->restarting) {
    // A missing or restarting player must not go on firing, so the trigger is let go here. The
    // other fields keep their last values until refreshing resumes.
    fireHold = false;
    return;
  }
  const engine::InputSystem* input = engine::TheEngine().Service<engine::InputSystem>();
  const bool desktop = engine::IsDesktopPlatform();
  const bool touch = engine::IsTouchPlatform();

  // The player's dead zone setting; its default is the designers' 0.2.
  deadzone = PrefKeys::PadDeadZone.Get();
  ReadMovementButtons(input);
  // Uses the dead zone set just above and fills moveInput and lookInput, which the mapping step
  // needs next.
  ReadSticks(input);
  MapMoveAndLook(input, desktop, touch);
  // Has to follow the mapping, so that mouse and pad, or the touch pad, are inverted together and
  // once. The platform test matters: elsewhere lookY is not rewritten each frame, and negating it
  // here would flip its sign on every refresh.
  if ((desktop || touch) && PrefKeys::InvertLook.Is(PrefKeys::kOn)) lookY = -lookY;
  ReadDpad(input);
  mouseWheel = Axis(input, "Mouse Scroll Wheel");
  ReadButtons(input, desktop, touch);
}

void InputControl::ReadMovementButtons(const engine::InputSystem* input) {
  leftHold = Held(input, "Left");
  rightHold = Held(input, "Right");
  forwardHold = Held(input, "Forward");
  backHold = Held(input, "Back");
  // The negative direction goes first: left and back give -1, right and forward give 1.
  moveXButton = ButtonPair(leftHold, rightHold);
  moveYButton = ButtonPair(backHold, forwardHold);
}

void InputControl::ReadSticks(const engine::InputSystem* input) {
  moveInput = ApplyDeadzone({Axis(input, "Joystick Move X"), Axis(input, "Joystick Move Y")});
  // The look stick is squared before its dead zone is applied, so the zone acts on the squared
  // value. At 60 Hz with a dead zone of 0.2, a deflection of 0.4 becomes 0.16 and is dropped,
  // while 0.5 becomes 0.25 and leaves 0.05 / 0.8 = 0.0625.
  lookInput = {AccelerateInput(Axis(input, "Joystick Look X")), AccelerateInput(Axis(input, "Joystick Look Y"))};
  lookInput = ApplyDeadzone(lookInput);
}

// On a platform that is neither desktop nor touch, the four outputs keep their previous values.
void InputControl::MapMoveAndLook(const engine::InputSystem* input, bool desktop, bool touch) {
  if (desktop) {
    // Keys and stick add up, and the clamp keeps the two together from exceeding full speed: right
    // key plus stick 0.5 gives 1, right key plus stick -0.4 gives 0.6.
    moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
    const float mouse = PrefKeys::MouseSensitivity.Get();
    const float pad = PrefKeys::PadSensitivity.Get();
    // Each device has its own sensitivity and the two are summed, so either works without
    // switching modes. Unlike movement, the sum is not clamped.
    lookX = AxisRaw(input, "Mouse X") * mouse + lookInput.x * pad;
    lookY = AxisRaw(input, "Mouse Y") * mouse + lookInput.y * pad;
  } else if (touch) {
    moveX = TouchAxis(input, "JSHor");
    moveY = TouchAxis(input, "JSVer");
    // The settings slider stores 0..0.99; a higher value divides by less and
    // turns faster. The product is formed in float, as the slider stores it.
    const float s = TouchLookSensitivity();
    // A setting of 0.5 gives a divisor of 50, so a pad value of 10 turns the view by 0.2 at normal
    // time scale; a setting of 0 gives 100 and half that turn.
    const float d = 100.0f - float(engine::RoundHalfEven(100.0f * s));
    // Scaling by the time scale slows the touch look along with the game, and a scale of 0 stops
    // it.
    const float scale = engine::Time().timeScale;
    lookX = TouchAxis(input, "TPadHor") / d * scale;
    lookY = TouchAxis(input, "TPadVer") / d * scale;
  }
}

void InputControl::ReadDpad(const engine::InputSystem* input) {
  // DpadAxis takes the negative side first in each pair: left for X, and down for Y in the next
  // call. Swapping a pair would swap the directions.
  DpadAxis(Axis(input, "Xbox Dpad X"), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress, xboxDpadRightPress,
           xbdpLstate, xbdpRstate);
  DpadAxis(Axis(input, "Xbox Dpad Y"), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress, xboxDpadUpPress,
           xbdpDstate, xbdpUstate);
}

void InputControl::ReadButtons(const engine::InputSystem* input, bool desktop, bool touch) {
  for (const ButtonMapping& b : kButtons) {
    // Off the desktop, a row with a touch flag never reaches its named input or trigger. Touch
    // platforms copy the flag; on any other platform the field stays as it was.
    if (b.touchFlag && !desktop) {
      if (touch) this->*b.field = *b.touchFlag;
      continue;
    }
    bool value = false;
    switch (b.edge) {
      case Edge::Held: value = Held(input, b.name); break;
      case Edge::Down: value = Down(input, b.name); break;
      case Edge::Up: value = Up(input, b.name); break;
    }
    // Trigger and button are alternatives: a trigger at 0.3 counts as held with the button up, and
    // a held button counts with the trigger at rest.
    if (b.trigger) value = AxisRaw(input, b.trigger) > kTriggerThreshold || value;
    this->*b.field = value;
  }
  // Kept out of the table because it comes from the touch layer's own button, whatever the
  // platform; without an input system it is false.
  toggleCameraDown = input && input->touch().GetButtonDown("Toggle Camera");
}
