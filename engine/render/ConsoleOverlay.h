#pragma once
// Draws the console (engine/ui/ConsoleView) over everything while it is
// open: a band over the top of the window with the output lines, scrolled
// as the view says, and the line being typed with a cursor. The text is
// sized from the window height so a small phone screen stays readable.
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/render/UIRenderer.h"

namespace engine {

class ConsoleView;

class ConsoleOverlay : public Overlay {
 public:
  explicit ConsoleOverlay(ConsoleView& view) : view_(view) {}
  void Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) override;
  // A full-screen console takes the pointers over its band.
  bool PointerDown(int64_t pointer, Vec2 pos, Vec2 screen) override;

  // Text size in pixels for a window of this height.
  static float TextSize(float windowHeight);
  static float BandHeight(float windowHeight);

 private:
  ConsoleView& view_;
  std::vector<UIRenderer::TextBlock> rows_;
  UIRenderer::TextBlock input_, more_;
};

}  // namespace engine
