/*
 * Runs the editing of the on-screen controls as a small state machine: Open leads from Closed to
 * Idle, Grab to Moving or Resizing, Drop back to Idle, and Close to Closed. Grab keeps the
 * control's rectangle and the pointer's start; DragTo works out each new rectangle from those two
 * and shows it through Preview, and Drop hands the last one to Place. The arrangement itself
 * belongs to the layout, while held_, heldRect_ and conflict_ describe the drag under way. Open
 * also stops the clock and shows hidden controls, which Close undoes.
 */
#include "flow/TouchLayoutEditor.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "flow/TouchLayout.h"
#include "player/LevelLoadFade.h"

LONGSHOT_COMPONENT(TouchLayoutEditor);

using engine::UIRect;
using engine::Vec2;

const char* TouchLayoutEditor::StateName(State s) {
  switch (s) {
    case State::Closed: return "closed";
    case State::Idle: return "idle";
    case State::Moving: return "moving";
    case State::Resizing: return "resizing";
  }
  return "?";
}

void TouchLayoutEditor::Reflect(engine::FieldVisitor& v) { v.Field("layout", layout); }

void TouchLayoutEditor::OnEnable() { current_ = this; }

void TouchLayoutEditor::OnDisable() {
  // Another editor may have enabled itself in the meantime; its entry must survive this one going
  // away.
  if (current_ == this) current_ = nullptr;
}

void TouchLayoutEditor::Start() {
  if (!openWhenLoaded) return;
  // The flag is static and outlives the scene, so it is cleared before opening, or the next scene
  // with an editor would open it too.
  openWhenLoaded = false;
  Open(true);
}

void TouchLayoutEditor::Update() {
  // Held every frame: the mission's own start-up sets the clock going.
  if (isOpen()) engine::Time().timeScale = 0;
  if (leaveForMenu_) {
    leaveForMenu_ = false;
    engine::TheEngine().LoadScene(0);
  }
}

TouchLayout* TouchLayoutEditor::touchLayout() const { return layout.get(); }

void TouchLayoutEditor::SetState(State s) {
  if (s == state_) return;
  engine::Log::Info(std::string("TouchLayoutEditor: ") + StateName(state_) + " -> " + StateName(s) +
                    (held_.empty() ? "" : " (" + held_ + ")"));
  state_ = s;
}

void TouchLayoutEditor::Open(bool backToMenu) {
  TouchLayout* l = touchLayout();
  if (!l) {
    engine::Log::Error("<color=red>TouchLayoutEditor:</color> " + node().Path() + " has no layout to edit");
    return;
  }
  // A second Open would note the stopped clock and the already shown controls as the state to go
  // back to.
  if (isOpen()) return;
  backToMenu_ = backToMenu;
  timeScaleBefore_ = engine::Time().timeScale;
  // A desktop keeps the controls hidden in play; editing shows them.
  controlsWereHidden_ = !l->node().activeSelf();
  if (controlsWereHidden_) l->node().SetActive(true);
  // The mission's fade-in would hide the controls behind black.
  engine::Scene& scene = node().scene();
  for (int i = 0; i < scene.rootCount(); ++i) {
    std::vector<LevelLoadFade*> fades;
    scene.root(i)->GetComponentsInChildren(fades);
    for (LevelLoadFade* f : fades) (f->fadeObj ? f->fadeObj.get() : &f->node())->SetActive(false);
  }
  l->Relayout();
  // Something is selected from the start, so the opacity can be stepped before any control has
  // been grabbed.
  selected_ = l->arrangement().controls.empty() ? "" : l->arrangement().controls.back().name;
  SetState(State::Idle);
  engine::Time().timeScale = 0;
}

void TouchLayoutEditor::Close(bool save) {
  if (!isOpen()) return;
  // Ends a drag still under way before the layout is saved or reverted, so neither happens with a
  // control in hand.
  if (state_ != State::Idle) Drop();
  TouchLayout* l = touchLayout();
  if (l) {
    if (save) l->Save();
    else l->Revert();
    if (controlsWereHidden_) l->node().SetActive(false);
  }
  SetState(State::Closed);
  // A clock that already stood at 0 when the editor opened comes back as 1, while 0.5 comes back
  // as 0.5.
  engine::Time().timeScale = timeScaleBefore_ > 0 ? timeScaleBefore_ : 1;
  // From the next frame: a press outside a frame (the console, the window's
  // events) would load at once and take this editor away mid-call.
  leaveForMenu_ = backToMenu_;
  backToMenu_ = false;
}

void TouchLayoutEditor::Reset() {
  if (TouchLayout* l = touchLayout()) l->Reset();
}

void TouchLayoutEditor::Mirror() {
  if (TouchLayout* l = touchLayout()) l->SetLeftHanded(!l->arrangement().leftHanded);
}

void TouchLayoutEditor::StepOpacity(float delta) {
  TouchLayout* l = touchLayout();
  if (!l) return;
  if (const auto* c = l->arrangement().Find(selected_)) l->SetOpacity(selected_, c->opacity + delta);
}

// The handle straddles the bottom right corner: a control 100 by 100 at the origin gets a 30 wide
// handle from 82 to 112, so 18 lie inside and 12 outside. A width of 60 would give 18, raised to
// 22; 200 would give 60, cut to 40.
UIRect TouchLayoutEditor::HandleOf(const UIRect& r) {
  const float s = std::clamp(r.width * 0.3f, 22.0f, 40.0f);
  return {r.x + r.width - s * 0.6f, r.y + r.height - s * 0.6f, s, s};
}

std::string TouchLayoutEditor::ControlAt(Vec2 p, bool* handle) const {
  TouchLayout* l = touchLayout();
  if (!l) return {};
  const auto& controls = l->arrangement().controls;
  // Handles first: they stick out over the neighbour's edge.
  for (const auto& c : controls)
    if (HandleOf(c.rect).Contains(p)) {
      if (handle) *handle = true;
      return c.name;
    }
  for (const auto& c : controls)
    if (c.rect.Contains(p)) {
      if (handle) *handle = false;
      return c.name;
    }
  return {};
}

bool TouchLayoutEditor::Grab(std::string_view name, Vec2 point, bool resize) {
  TouchLayout* l = touchLayout();
  if (!isOpen() || !l) return false;
  const auto* c = l->arrangement().Find(name);
  if (!c) return false;
  if (state_ != State::Idle) Drop();
  held_ = selected_ = c->name;
  grabRect_ = heldRect_ = c->rect;
  grabPoint_ = point;
  conflict_.clear();
  SetState(resize ? State::Resizing : State::Moving);
  return true;
}

void TouchLayoutEditor::DragTo(Vec2 point) {
  TouchLayout* l = touchLayout();
  if (!l || (state_ != State::Moving && state_ != State::Resizing)) return;
  // Measured from the grab and not from the last move, so a size held at its limit follows again
  // as soon as the pointer comes back.
  const Vec2 d = point - grabPoint_;
  heldRect_ = grabRect_;
  if (state_ == State::Moving) {
    heldRect_.x += d.x;
    heldRect_.y += d.y;
  } else {
    // Square controls: the corner follows the larger of the two pulls,
    // held within what a finger can use.
    const TouchSizeLimits lim = l->Limits(l->arrangement().screen);
    const bool stick = held_ == TouchArrangement::kStick;
    // From a width of 80, a pull of (10, 25) asks for 105 and one of (-30, -10) for 70. The top
    // left corner stays put, as x and y are not touched.
    const float side = std::clamp(grabRect_.width + std::max(d.x, d.y), stick ? lim.minStick : lim.minButton,
                                  stick ? lim.maxStick : lim.maxButton);
    heldRect_.width = heldRect_.height = side;
  }
  // The check runs on a copy, so the real arrangement keeps the old place until Drop.
  TouchArrangement trial = l->arrangement();
  auto* c = trial.Find(held_);
  c->rect = heldRect_;
  conflict_ = trial.Conflict(size_t(c - trial.controls.data()), l->readOuts());
  l->Preview(held_, heldRect_, !conflict_.empty());
}

void TouchLayoutEditor::DragCentreTo(Vec2 point) {
  // Adding the offset to grabPoint_ cancels the subtraction in DragTo, so the place of the grab
  // does not matter: from a centre of (50, 50), a point of (80, 50) moves the control by (30, 0).
  const Vec2 from = state_ == State::Resizing ? HandleOf(grabRect_).Center() : grabRect_.Center();
  DragTo(grabPoint_ + (point - from));
}

std::string TouchLayoutEditor::Drop() {
  TouchLayout* l = touchLayout();
  if (!l || (state_ != State::Moving && state_ != State::Resizing)) return {};
  const std::string refused = l->Place(held_, heldRect_);
  if (!refused.empty())
    engine::Log::Info("TouchLayoutEditor: " + held_ + " snaps back, it would cover " + refused);
  conflict_.clear();
  // Before held_ is cleared, since SetState logs its name. selected_ stays, so StepOpacity still
  // works on the dropped control.
  SetState(State::Idle);
  held_.clear();
  return refused;
}
