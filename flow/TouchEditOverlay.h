#pragma once
// What the player sees and touches of the controls' edit mode: an outline
// and a resize handle on every control (gold when chosen, red while a held
// placement would be refused), the read-outs shaded as places a control
// may not go, and two rows of buttons (reset, mirror, opacity down and up,
// cancel, done) where no control is. The mouse acts as a finger. Draws and takes pointers only
// while the scene's TouchLayoutEditor is open; the edit mode is modal, so
// every pointer goes here then.
//
//   TouchEditOverlay edit;
//   device.AddOverlay(&edit, engine::DrawLayer::kPanels + 5);
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/RectTransform.h"

class TouchLayoutEditor;

class TouchEditOverlay : public engine::Overlay {
 public:
  enum class Tool { Reset, Mirror, Fainter, Bolder, Cancel, Done };
  struct ToolButton {
    Tool tool;
    const char* label;
    engine::UIRect rect;
  };
  // The buttons, in the middle of the screen or as near it as they can be
  // without covering any of `keepClear`.
  static std::vector<ToolButton> Toolbar(engine::Vec2 screen, const std::vector<engine::UIRect>& keepClear);
  static std::vector<ToolButton> Toolbar(TouchLayoutEditor& editor, engine::Vec2 screen);
  static void Use(TouchLayoutEditor& editor, Tool tool);

  void Draw(engine::UIRenderer& ui, engine::Vec2 screen, engine::Batch2D& out) override;
  bool PointerDown(int64_t pointer, engine::Vec2 pos, engine::Vec2 screen) override;
  void PointerMove(int64_t pointer, engine::Vec2 pos, engine::Vec2 screen) override;
  void PointerUp(int64_t pointer, engine::Vec2 pos, engine::Vec2 screen) override;

 private:
  static TouchLayoutEditor* OpenEditor();
  void DrawControls(TouchLayoutEditor& editor, engine::UIRenderer& ui, engine::Batch2D& out);
  void DrawToolbar(TouchLayoutEditor& editor, engine::UIRenderer& ui, engine::Vec2 screen, engine::Batch2D& out);

  static constexpr int64_t kNone = INT64_MIN;
  int64_t dragging_ = kNone;  // the pointer holding a control
  std::vector<engine::UIRenderer::TextBlock> texts_;
  size_t nextText_ = 0;
};
