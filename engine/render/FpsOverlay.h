#pragma once
// The frame-rate read-out: frames drawn per second of real time and the
// mean frame time, averaged over half a second, then the triangles the last
// frame drew (what the preset's triangle budget caps), in the top-left
// corner below the mission's targets read-out and the menus' Back button,
// clear of every other read-out. Sized with the window as the canvases are.
#include <chrono>
#include <string>

#include "engine/render/Overlay.h"
#include "engine/render/UIRenderer.h"

namespace engine {

struct FrameStats;

class FpsOverlay : public Overlay {
 public:
  void SetShown(bool shown) { shown_ = shown; }
  // Where the triangle count is read (the device's stats); none: left out.
  void SetFrameStats(const FrameStats* stats) { stats_ = stats; }
  bool shown() const { return shown_; }
  void Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) override;
  // What the read-out says ("60 FPS 16.7 ms 42.5k tris"); empty before the
  // first half second.
  const std::string& text() const { return text_; }
  // The read-out's rectangle in window pixels (top-left origin).
  static UIRect Place(Vec2 screen);
  // "812", "42.5k", "1.25M": the read-out's short form of a triangle count.
  static std::string ShortCount(size_t n);

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_ = false;
  int frames_ = 0;
  Clock::time_point windowStart_{};
  std::string rate_;  // frames per second and frame time, kept between readings
  std::string text_;
  const FrameStats* stats_ = nullptr;
  size_t shownTriangles_ = ~size_t(0);
  UIRenderer::TextBlock block_;
};

}  // namespace engine
