/*
 * Decides on each physics step whether the walker runs. Button edges set the request in
 * sprintActive, the cancel rules may withdraw it, and only then is canRun settled from the
 * request, the stance and the ground. Stamina drains or recovers according to that result, and a
 * change of state is logged last.
 */
#include "contracts/PrefKeys.h"
#include "player/PressMode.h"
#include "player/WalkerSprint.h"

#include <algorithm>
#include <string>

#include "contracts/HeldWeapon.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"

// canRun is tested first, because sprintActive normally stays set during a run.
WalkerSprint::State WalkerSprint::state() const {
  if (w_.canRun) return State::Running;
  return w_.sprintActive ? State::Requested : State::Walking;
}

const char* WalkerSprint::Name(State state) {
  switch (state) {
    case State::Walking: return "walking";
    case State::Requested: return "sprint asked for";
    case State::Running: return "running";
  }
  return "?";
}

void WalkerSprint::UpdateSprint(float now, float step) {
  // Read on each step, so a changed setting takes effect at once.
  w_.sprintDelay = TapLimit(PressModeNamed(PrefKeys::SprintMode.Get()));
  const bool sprintHold = w_.input_ && w_.input_->sprintHold;
  const bool fireHold = w_.input_ && w_.input_->fireHold;
  const bool zoomHold = w_.input_ && w_.input_->zoomHold;
  const float moveY = w_.input_ ? w_.input_->moveY : 0;
  const float scale = engine::Time().timeScale;
  const bool moveInput = w_.inputY != 0 || (!w_.forwardSprintOnly && w_.inputX != 0);
  if (moveInput) {
    if (sprintHold) {
      if (!w_.sprintStartState) {
        w_.sprintStart = now;
        w_.sprintStartState = true;
        w_.sprintEndState = false;
        // The press flips the request, so a second tap ends a toggled run right away without
        // waiting for the release.
        w_.sprintActive = !w_.sprintActive;
      }
    } else if (!w_.sprintEndState) {
      w_.sprintEnd = now;
      w_.sprintEndState = true;
      w_.sprintStartState = false;
      // In Both, a press of 0.3 s leaves the run on and one of 0.6 s ends it at release. Hold has
      // a limit of 0, so letting go ends it. The limit shrinks with slow motion: at half speed 0.4
      // becomes 0.2.
      if (w_.sprintEnd - w_.sprintStart > w_.sprintDelay * scale) w_.sprintActive = false;
    }
  } else if (!sprintHold) {
    // Stopping with the button up drops a toggled run, so it does not resume with the next move. A
    // button still held keeps the request.
    w_.sprintActive = false;
  }

  const bool zoomed = w_.player_ && w_.player_->zoomed;
  // Fire and zoom cancel only a run in progress, while firing with the sights raised also cancels
  // a request.
  bool cancel = (w_.canRun && fireHold) || (w_.canRun && zoomHold && w_.weapon_.canZoom.Get()) || (zoomed && fireHold) ||
                (w_.jumping && w_.jumpCancelsSprint) || w_.swimming || w_.climbing || w_.weapon_.meleeActive.Get() ||
                (w_.limitedSprint && w_.staminaForSprintAmt <= 0);
  if (w_.forwardSprintOnly && ((w_.inputY <= 0 && w_.inputX != 0) || moveY <= 0 || w_.inputY < 0)) cancel = true;
  if (cancel) {
    w_.sprintActive = false;
    w_.cancelSprint = true;
  } else if (w_.canRun && w_.input_ && w_.input_->reloadPress && !w_.sprintReload) {
    // Running gives way to a reload the weapon starts; it is asked once
    // more after the run ends.
    if (auto* held = dynamic_cast<HeldWeapon*>(w_.weapon_.target()); held && held->CheckForReload()) {
      w_.sprintActive = false;
      w_.cancelSprint = true;
      held->CheckForReload();
    }
  }
  // staminaDepleted lets the breath sound play once per exhaustion and not on each step at zero.
  if (w_.limitedSprint && w_.staminaForSprintAmt <= 0 && !w_.staminaDepleted) {
    if (w_.player_ && w_.catchBreathSound) w_.PlayAtCamera(w_.player_->catchBreath, 1);
    w_.staminaDepleted = true;
  }
  // The cancel is lifted only once the run has ended and zoom is released, so holding zoom keeps a
  // new run from starting.
  if (!w_.canRun && !zoomHold) w_.cancelSprint = false;

  const bool forward = w_.forwardSprintOnly ? w_.inputY > 0 : moveInput;
  if (w_.sprintActive && !w_.crouched && forward && !w_.prone && !w_.cancelSprint && w_.grounded) {
    w_.canRun = true;
    if (w_.player_) w_.player_->zoomed = false;
    w_.sprintStopState = true;
    // Stamina is counted in seconds of running: an amount of 5 lasts about 5 s.
    if (w_.staminaForSprintAmt > 0) w_.staminaForSprintAmt -= step;
  } else {
    w_.canRun = false;
    // sprintStopState marks the first step after a run, so the stop time is taken once and the
    // wait below can elapse.
    if (w_.sprintStopState) {
      w_.sprintStopTime = now;
      w_.sprintStopState = false;
    }
    // Stamina normally returns second for second. With sprintRegenWait set and stamina used up,
    // nothing returns until sprintRegenTime has passed since the stop, and then it is filled in
    // one go.
    if (!w_.sprintRegenWait || !w_.staminaDepleted) {
      w_.staminaForSprintAmt = std::min(w_.staminaForSprint, w_.staminaForSprintAmt + step);
    } else if (now > w_.sprintStopTime + w_.sprintRegenTime) {
      w_.staminaForSprintAmt = w_.staminaForSprint;
      w_.staminaDepleted = false;
    }
  }
  if (const State now_ = state(); now_ != logged_) {
    engine::Log::Info(std::string("FPSRigidBodyWalker: ") + Name(logged_) + " -> " + Name(now_) + " at " +
                      std::to_string(now) + " s");
    logged_ = now_;
  }
}
