/*
 * Draws the edit mode over the scene and turns pointer events into calls on the open
 * TouchLayoutEditor, which is looked up afresh for each draw and event rather than stored. The
 * toolbar is laid out again from the arrangement on each draw and each press, so presses are
 * tested against the same rule that drew the buttons. The state kept between calls is the pointer
 * that holds a control and a pool of text blocks. A drag starts in PointerDown, follows in
 * PointerMove and is dropped in PointerUp.
 */
#include "flow/TouchEditOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Batch2D.h"
#include "flow/TouchLayout.h"
#include "flow/TouchLayoutEditor.h"

using engine::Color;
using engine::UIRect;
using engine::Vec2;

namespace {

constexpr Color kOutline{1, 1, 1, 0.85f};
constexpr Color kChosen{1, 0.78f, 0.19f, 1};
constexpr Color kRefused{1, 0.15f, 0.1f, 1};
constexpr Color kForbidden{0.9f, 0.2f, 0.2f, 0.22f};
constexpr Color kToolFace{0.06f, 0.07f, 0.1f, 0.85f};

// The side bars stop short of the top and bottom ones, so no corner is painted twice; a
// translucent colour such as kOutline would look denser there.
void Frame(engine::Batch2D& out, const UIRect& r, float w, const Color& c) {
  out.Rect({r.x, r.y}, {r.x + r.width, r.y + w}, c);
  out.Rect({r.x, r.y + r.height - w}, {r.x + r.width, r.y + r.height}, c);
  out.Rect({r.x, r.y + w}, {r.x + w, r.y + r.height - w}, c);
  out.Rect({r.x + r.width - w, r.y + w}, {r.x + r.width, r.y + r.height - w}, c);
}

void Fill(engine::Batch2D& out, const UIRect& r, const Color& c) { out.Rect({r.x, r.y}, {r.x + r.width, r.y + r.height}, c); }

}  // namespace

// Non-null only when the editor is open and has a layout, so callers use touchLayout() without a
// check of their own.
TouchLayoutEditor* TouchEditOverlay::OpenEditor() {
  TouchLayoutEditor* e = TouchLayoutEditor::Current();
  return e && e->isOpen() && e->touchLayout() ? e : nullptr;
}

// Takes the first height at which the buttons and hint line together touch nothing in keepClear.
// If each one is blocked or off the screen, the centred position stands.
std::vector<TouchEditOverlay::ToolButton> TouchEditOverlay::Toolbar(Vec2 screen, const std::vector<UIRect>& keepClear) {
  static constexpr std::pair<Tool, const char*> kTools[] = {
      {Tool::Reset, "RESET"},   {Tool::Mirror, "MIRROR"}, {Tool::Fainter, "FAINTER"},
      {Tool::Bolder, "BOLDER"}, {Tool::Cancel, "CANCEL"}, {Tool::Done, "DONE"}};
  const float h = std::round(std::max(40.0f, screen.y * 0.075f));
  const float gap = std::round(std::max(6.0f, screen.y * 0.012f));
  // On 1280x720 the gap is 9 and the width min(144, 414.7) = 144. The second term wins on narrow
  // screens, leaving room for three buttons and four gaps.
  const float w = std::round(std::min(screen.y * 0.2f, (screen.x - 4 * gap) / 3));
  // Two rows of three in the middle, under the hint line; moved up or down
  // to where no control is, so every control stays within reach.
  const float width = 3 * w + 2 * gap, height = 2 * h + gap + h * 0.8f;
  const float x0 = std::round((screen.x - width) * 0.5f);
  float top = std::round(screen.y * 0.5f - height * 0.5f);
  // Fractions of the screen height, nearest first, so the smallest shift that works wins. Only the
  // height changes, never x.
  for (float shift : {0.0f, -0.1f, 0.1f, -0.2f, 0.2f, -0.3f, 0.3f}) {
    // The hint line is half as wide again as the buttons.
    const UIRect band{x0 - width * 0.25f, std::round(screen.y * (0.5f + shift) - height * 0.5f), width * 1.5f, height};
    if (band.y < 0 || band.y + band.height > screen.y) continue;
    bool clear = true;
    for (const UIRect& r : keepClear)
      clear = clear && !(band.x < r.x + r.width && r.x < band.x + band.width && band.y < r.y + r.height &&
                         r.y < band.y + band.height);
    if (clear) {
      top = band.y;
      break;
    }
  }
  std::vector<ToolButton> row;
  int i = 0;
  for (auto [tool, label] : kTools) {
    // The 0.8 h on top is kept free for the hint line. Button 4 (CANCEL) lands in column 1 of row
    // 1.
    const float x = x0 + (i % 3) * (w + gap), y = top + h * 0.8f + (i / 3) * (h + gap);
    row.push_back({tool, label, {x, y, w, h}});
    ++i;
  }
  return row;
}

// Works from the placed arrangement, not from the editor's held rectangle.
std::vector<TouchEditOverlay::ToolButton> TouchEditOverlay::Toolbar(TouchLayoutEditor& editor, Vec2 screen) {
  std::vector<UIRect> taken;
  const TouchArrangement& a = editor.touchLayout()->arrangement();
  for (const auto& c : a.controls) taken.push_back(a.Footprint(c));
  return Toolbar(screen, taken);
}

void TouchEditOverlay::Use(TouchLayoutEditor& editor, Tool tool) {
  switch (tool) {
    case Tool::Reset: editor.Reset(); break;
    case Tool::Mirror: editor.Mirror(); break;
    case Tool::Fainter: editor.StepOpacity(-0.1f); break;
    case Tool::Bolder: editor.StepOpacity(0.1f); break;
    case Tool::Cancel: editor.Close(false); break;
    case Tool::Done: editor.Close(true); break;
  }
}

void TouchEditOverlay::Draw(engine::UIRenderer& ui, Vec2 screen, engine::Batch2D& out) {
  TouchLayoutEditor* editor = OpenEditor();
  if (!editor) return;
  // Blocks are handed out from the start in the same order each frame, so each label gets the same
  // block again.
  nextText_ = 0;
  DrawControls(*editor, ui, out);
  DrawToolbar(*editor, ui, screen, out);
}

void TouchEditOverlay::DrawControls(TouchLayoutEditor& editor, engine::UIRenderer& ui, engine::Batch2D& out) {
  TouchLayout& layout = *editor.touchLayout();
  const TouchArrangement& a = layout.arrangement();
  for (const NamedRect& r : layout.readOuts()) Fill(out, r.rect, kForbidden);
  const float line = std::max(2.0f, std::round(a.screen.y / 240));
  for (const auto& c : a.controls) {
    const bool held = c.name == editor.held();
    UIRect rect = held ? editor.heldRect() : c.rect;
    const bool refused = held && !editor.heldConflict().empty();
    // Red wins over gold, since a held control may also be the selected one.
    const Color edge = refused ? kRefused : (c.name == editor.selected() ? kChosen : kOutline);
    if (c.name == TouchArrangement::kStick) {
      // The ring is drawn here as well: a desktop shows no joystick in play.
      Color ring{1, 1, 1, 0.35f * c.opacity};
      // A fixed alpha, not scaled by opacity, so a refused stick shows up even when it is set very
      // faint.
      if (refused) ring = {kRefused.r, kRefused.g, kRefused.b, 0.6f};
      out.Quad(ui.GetPicture("Graphics/Touch/StickBase"), {rect.x, rect.y}, {rect.x + rect.width, rect.y + rect.height},
               {0, 0}, {1, 1}, ring);
    } else {
      rect.height += a.labelHeight;  // the label is part of what it takes
      if (refused) Fill(out, rect, {kRefused.r, kRefused.g, kRefused.b, 0.35f});
    }
    Frame(out, rect, line, edge);
    // Uses the control's own rectangle, because rect may have grown by the label strip and would
    // put the handle too low.
    const UIRect handle = TouchLayoutEditor::HandleOf(held ? editor.heldRect() : c.rect);
    Fill(out, handle, edge);
  }
}

void TouchEditOverlay::DrawToolbar(TouchLayoutEditor& editor, engine::UIRenderer& ui, Vec2 screen,
                                   engine::Batch2D& out) {
  const auto row = Toolbar(editor, screen);
  if (texts_.size() < row.size() + 2) texts_.resize(row.size() + 2);
  const float font = std::round(row.front().rect.height * 0.38f);
  for (const ToolButton& b : row) {
    Fill(out, b.rect, kToolFace);
    Frame(out, b.rect, 2, kOutline);
    ui.AddText(texts_[nextText_++], b.label, b.rect, {font, engine::TextAlign::MiddleCenter, false, 1, 1},
               {1, 1, 1, 1}, true, out, nullptr, true);
  }
  // What the player holds or last chose, and what a refused place covers.
  std::string hint = "DRAG TO MOVE, THE CORNER TO RESIZE";
  const TouchArrangement& a = editor.touchLayout()->arrangement();
  if (!editor.heldConflict().empty()) {
    hint = editor.held() + " WOULD COVER " + editor.heldConflict();
  } else if (const auto* c = a.Find(editor.selected())) {
    // Rounded, not truncated: 0.7f times 100 may fall just short of 70 and would then read 69%.
    hint = c->name + "  " + std::to_string(int(std::lround(c->opacity * 100))) + "%   " + hint;
  }
  const UIRect first = row.front().rect;
  const float width = row[2].rect.x + row[2].rect.width - first.x;
  // Must stay inside the band that Toolbar tested: a quarter of the width out on each side and 0.8
  // h up. Otherwise the hint could cover a control.
  const UIRect hintRect{first.x - width * 0.25f, first.y - first.height * 0.8f, width * 1.5f, first.height * 0.7f};
  Fill(out, hintRect, {0, 0, 0, 0.55f});
  ui.AddText(texts_[nextText_++], hint, hintRect, {font * 0.85f, engine::TextAlign::MiddleCenter, false, 1, 1},
             editor.heldConflict().empty() ? Color{1, 1, 1, 1} : kRefused, false, out, nullptr, true);
}

// Buttons are tested before controls, so a button wins where the two overlap. While the mode is
// open the press is claimed even when it hits nothing.
bool TouchEditOverlay::PointerDown(int64_t pointer, Vec2 pos, Vec2 screen) {
  TouchLayoutEditor* editor = OpenEditor();
  if (!editor) return false;
  for (const ToolButton& b : Toolbar(*editor, screen))
    if (b.rect.Contains(pos)) {
      Use(*editor, b.tool);
      return true;
    }
  // One control is dragged at a time; a second finger on another control is swallowed, though it
  // can still press a button.
  if (dragging_ == kNone) {
    bool handle = false;
    const std::string name = editor->ControlAt(pos, &handle);
    if (!name.empty() && editor->Grab(name, pos, handle)) dragging_ = pointer;
  }
  return true;
}

void TouchEditOverlay::PointerMove(int64_t pointer, Vec2 pos, Vec2) {
  if (pointer != dragging_) return;
  if (TouchLayoutEditor* editor = OpenEditor()) editor->DragTo(pos);
}

void TouchEditOverlay::PointerUp(int64_t pointer, Vec2 pos, Vec2) {
  if (pointer != dragging_) return;
  // Cleared before the editor is checked: if another finger closed the mode during the drag, a
  // stale id would block the next grab.
  dragging_ = kNone;
  if (TouchLayoutEditor* editor = OpenEditor()) {
    // The release point may differ from the last move, so it is applied before the drop.
    editor->DragTo(pos);
    editor->Drop();
  }
}
