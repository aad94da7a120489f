#pragma once
// The edit mode of the on-screen controls: the player drags a control to
// move it, drags its corner handle to resize it, and picks its opacity; a
// placement that would leave the screen or cover a read-out or another
// control shows red while held and snaps back when let go. "Done" saves the
// layout for this screen's shape, "Cancel" drops the changes, "Reset" goes
// back to the default, "Mirror" swaps hands. The clock stands still while
// editing. The pointer and the buttons come from the edit overlay
// (TouchEditOverlay) or from the console (`touchlayout ...`).
//
// Sits on the HUD; `layout` is the controls' TouchLayout, which on a
// desktop is kept inactive during play and shown only while editing.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

class TouchLayout;

class TouchLayoutEditor : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(TouchLayoutEditor)
 public:
  enum class State { Closed, Idle, Moving, Resizing };
  static const char* StateName(State s);

  engine::Ref<TouchLayout> layout;
  // Set by the settings page: the editor opens as soon as the mission scene
  // has loaded, and Done or Cancel go back to the menu.
  static inline bool openWhenLoaded = false;
  // The editor of the scene shown now, or null.
  static TouchLayoutEditor* Current() { return current_; }

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void Open(bool backToMenu = false);
  void Close(bool save);
  void Reset();
  void Mirror();
  // Steps the selected control's opacity by `delta`.
  void StepOpacity(float delta);

  // The control at a point, "" where none; `handle` tells whether the
  // point is on its resize corner.
  std::string ControlAt(engine::Vec2 point, bool* handle) const;
  static engine::UIRect HandleOf(const engine::UIRect& control);
  bool Grab(std::string_view name, engine::Vec2 point, bool resize);
  void DragTo(engine::Vec2 point);
  // The same, naming where the held control's centre (or, resizing, its
  // handle's centre) should go: what a script means by a drag.
  void DragCentreTo(engine::Vec2 point);
  // Empty when the control stays where it was dropped; otherwise what it
  // ran into, and it is back where it was.
  std::string Drop();

  State state() const { return state_; }
  bool isOpen() const { return state_ != State::Closed; }
  const std::string& held() const { return held_; }
  const std::string& selected() const { return selected_; }
  const engine::UIRect& heldRect() const { return heldRect_; }
  const std::string& heldConflict() const { return conflict_; }
  TouchLayout* touchLayout() const;

 private:
  void SetState(State s);

  static inline TouchLayoutEditor* current_ = nullptr;
  State state_ = State::Closed;
  std::string held_, selected_, conflict_;
  engine::UIRect grabRect_{}, heldRect_{};
  engine::Vec2 grabPoint_{0};
  bool backToMenu_ = false;
  bool leaveForMenu_ = false;
  bool controlsWereHidden_ = false;
  float timeScaleBefore_ = 1;
};
