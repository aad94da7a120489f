// Console commands of the on-screen controls' layout, for scripts: open
// and close the edit mode, move, resize and fade controls as a finger
// would, save, reset, mirror, and read the rectangles back.
//
//   touchlayout edit | done | cancel | save | reset | mirror on|off
//   touchlayout move NAME X Y | resize NAME SIDE | opacity NAME [VALUE]
//   touchlayout grab NAME [resize] | dragto X Y | drop
//   touchlayout rect NAME | state | held | overlaps | bucket | saved | controls
//
// Placing answers "placed" or "refused:WHAT" (what it would have covered),
// so a script can expect either.
#include <cmath>
#include <cstdio>
#include <string>

#include "contracts/PrefKeys.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/core/Scene.h"
#include "flow/TouchLayout.h"
#include "flow/TouchLayoutEditor.h"

namespace {

using engine::Args;
using engine::QueryResult;

// Shown both as the registered help and as the answer to a command that Edit does not recognise.
constexpr const char* kUsage =
    "touchlayout edit|done|cancel|save|reset|mirror on|off|move NAME X Y|resize NAME SIDE|opacity NAME [V]|"
    "grab NAME [resize]|dragto X Y|drop|rect NAME|state|held|overlaps|bucket|saved|controls";

// Falls back to searching the active scene's roots when there is no current editor. Null means no
// scene or no editor in it.
TouchLayoutEditor* FindEditor() {
  if (TouchLayoutEditor* e = TouchLayoutEditor::Current()) return e;
  engine::Scene* scene = engine::TheEngine().activeScene();
  if (!scene) return nullptr;
  for (int i = 0; i < scene->rootCount(); ++i)
    if (auto* e = scene->root(i)->GetComponentInChildren<TouchLayoutEditor>(true)) return e;
  return nullptr;
}

// Answers "x,y,width,height" in whole pixels, halves rounded away from zero, so 1121.5 reads 1122
// and a value read back can be half a pixel off the stored one.
std::string Rect(const engine::UIRect& r) {
  return std::to_string(std::lround(r.x)) + "," + std::to_string(std::lround(r.y)) + "," +
         std::to_string(std::lround(r.width)) + "," + std::to_string(std::lround(r.height));
}

// The bound keeps coordinates in a range where later rounding to whole pixels cannot overflow.
bool Number(const std::string& s, float* out) { return engine::ParseFiniteFloat(s, out) && std::abs(*out) < 1e6f; }

std::string Hundredths(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A refusal is an ordinary value, not a failure; failures are for bad names, bad numbers and calls
// in the wrong state.
QueryResult Placed(const std::string& refused) {
  return QueryResult::Value(refused.empty() ? "placed" : "refused:" + refused);
}

// Matches each command by word and argument count together, so a known word with the wrong count
// falls through to the usage text. Needs at least one argument, which the registration sees to.
QueryResult Edit(TouchLayoutEditor& ed, TouchLayout& l, const Args& a) {
  const std::string& what = a[0];
  const size_t n = a.size();
  float x = 0, y = 0;
  if (what == "move" && n == 4) {
    const auto* c = l.arrangement().Find(a[1]);
    if (!c) return QueryResult::Fail("no control named " + a[1]);
    if (!Number(a[2], &x) || !Number(a[3], &y)) return QueryResult::Fail("usage: touchlayout move NAME X Y (pixels)");
    // Passes the present size on, so only the position changes: moving a 159 pixel control to 100
    // 200 asks for {100, 200, 159, 159}.
    return Placed(l.Place(a[1], {x, y, c->rect.width, c->rect.height}));
  }
  if (what == "resize" && n == 3) {
    const auto* c = l.arrangement().Find(a[1]);
    if (!c) return QueryResult::Fail("no control named " + a[1]);
    if (!Number(a[2], &x) || x <= 0) return QueryResult::Fail("usage: touchlayout resize NAME SIDE (pixels)");
    // The top left corner stays put and the control grows right and down. Place clamps the side,
    // so the result may be smaller or larger than asked.
    return Placed(l.Place(a[1], {c->rect.x, c->rect.y, x, x}));
  }
  if (what == "opacity" && (n == 2 || n == 3)) {
    const auto* c = l.arrangement().Find(a[1]);
    if (!c) return QueryResult::Fail("no control named " + a[1]);
    if (n == 3) {
      if (!Number(a[2], &x)) return QueryResult::Fail("usage: touchlayout opacity NAME [0.2..1]");
      l.SetOpacity(a[1], x);
    }
    // Read back after the change, so the answer shows the clamped value: asking for 5 answers
    // 1.00.
    return QueryResult::Value(Hundredths(l.arrangement().Find(a[1])->opacity));
  }
  if (what == "grab" && (n == 2 || (n == 3 && a[2] == "resize"))) {
    const auto* c = l.arrangement().Find(a[1]);
    if (!c) return QueryResult::Fail("no control named " + a[1]);
    const bool resize = n == 3;
    const engine::UIRect h = TouchLayoutEditor::HandleOf(c->rect);
    // Grabs at the middle of the handle or of the control, a point where a finger could have taken
    // it.
    if (!ed.Grab(a[1], resize ? h.Center() : c->rect.Center(), resize))
      return QueryResult::Fail("the edit mode is closed (touchlayout edit)");
    return QueryResult::Value(TouchLayoutEditor::StateName(ed.state()));
  }
  if (what == "dragto" && n == 3) {
    if (!Number(a[1], &x) || !Number(a[2], &y)) return QueryResult::Fail("usage: touchlayout dragto X Y (pixels)");
    if (ed.held().empty()) return QueryResult::Fail("no control is held (touchlayout grab NAME)");
    ed.DragCentreTo({x, y});
    // Only reports whether the spot would do; the control stays held until drop.
    return QueryResult::Value(ed.heldConflict().empty() ? "valid" : "invalid:" + ed.heldConflict());
  }
  if (what == "drop" && n == 1) {
    if (ed.held().empty()) return QueryResult::Fail("no control is held (touchlayout grab NAME)");
    return Placed(ed.Drop());
  }
  if (what == "rect" && n == 2) {
    // A held control answers with its dragged rectangle, not the placed one, so a script can
    // follow the drag.
    if (ed.held() == a[1]) return QueryResult::Value(Rect(ed.heldRect()));
    const auto* c = l.arrangement().Find(a[1]);
    if (!c) return QueryResult::Fail("no control named " + a[1]);
    return QueryResult::Value(Rect(c->rect));
  }
  if (what == "mirror" && n == 2 && (a[1] == "on" || a[1] == "off")) {
    // Answers on or off even when the mirrored layout covered a read-out and the default was used
    // instead.
    l.SetLeftHanded(a[1] == "on");
    return QueryResult::Value(a[1]);
  }
  return QueryResult::Fail(std::string("usage: ") + kUsage);
}

QueryResult TouchLayoutQuery(const Args& a) {
  TouchLayoutEditor* ed = FindEditor();
  TouchLayout* l = ed ? ed->touchLayout() : nullptr;
  if (!ed || !l) return QueryResult::Fail("no on-screen controls in this scene (load 1)");
  // Before the layout's first Update the arrangement is empty and no name would be found, so it is
  // laid out here.
  if (l->arrangement().controls.empty()) l->Relayout();
  const std::string& what = a[0];
  if (a.size() == 1) {
    // The comma runs the action first, so the answer gives the state after it.
    if (what == "edit") return ed->Open(), QueryResult::Value(TouchLayoutEditor::StateName(ed->state()));
    if (what == "done" || what == "cancel")
      return ed->Close(what == "done"), QueryResult::Value(TouchLayoutEditor::StateName(ed->state()));
    if (what == "save") return l->Save(), QueryResult::Value("saved");
    if (what == "reset") return l->Reset(), QueryResult::Value("default");
    if (what == "state") return QueryResult::Value(TouchLayoutEditor::StateName(ed->state()));
    if (what == "held") return QueryResult::Value(ed->held().empty() ? "none" : ed->held());
    if (what == "overlaps") return QueryResult::Value(l->arrangement().Conflicts(l->readOuts()));
    if (what == "bucket") return QueryResult::Value(std::string(l->bucket()));
    // Looks at this screen shape's key alone; "no" is possible while a layout saved for another
    // shape is on show.
    if (what == "saved")
      return QueryResult::Value(engine::Prefs().GetString(PrefKeys::TouchLayoutKey(l->bucket()), "").empty() ? "no"
                                                                                                               : "yes");
    if (what == "controls") {
      std::string names;
      for (const auto& c : l->arrangement().controls) names += (names.empty() ? "" : ",") + c.name;
      return QueryResult::Value(names);
    }
  }
  // Reached by single words too: drop is handled there, and an unknown word gets the usage text.
  return Edit(*ed, *l, a);
}

// The initialiser runs at program start, so no call is needed to register. The limits fit the
// shortest form, one word such as edit, and the longest, move NAME X Y with four.
const bool registered = [] {
  engine::Console::RegisterQuery("touchlayout", 1, 4, kUsage, TouchLayoutQuery);
  return true;
}();

}  // namespace
