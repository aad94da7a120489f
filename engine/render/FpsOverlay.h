#pragma once
// The frame-rate read-out: frames drawn per second of real time, averaged
// over half a second, in the top-left corner below the mission's targets
// read-out and the menus' Back button, clear of every other read-out.
// Sized with the window as the canvases are.
#include <chrono>
#include <string>

#include "engine/render/Overlay.h"
#include "engine/render/UIRenderer.h"

namespace engine {

class FpsOverlay : public Overlay {
 public:
  void SetShown(bool shown) { shown_ = shown; }
  bool shown() const { return shown_; }
  void Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) override;
  // What the read-out says ("60 FPS"); empty before the first half second.
  const std::string& text() const { return text_; }
  // The read-out's rectangle in window pixels (top-left origin).
  static UIRect Place(Vec2 screen);

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_ = false;
  int frames_ = 0;
  Clock::time_point windowStart_{};
  std::string text_;
  UIRenderer::TextBlock block_;
};

}  // namespace engine
