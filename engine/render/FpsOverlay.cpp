/*
 * Counts Draw calls over a stretch of steady-clock time, turns them into a rate, and draws it with
 * the triangle count. Counting goes on in Draw while the read-out is hidden, so text() stays
 * current and a reading is ready when it is shown.
 */
#include "engine/render/FpsOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Batch2D.h"
#include "engine/render/RenderDevice.h"

namespace engine {

UIRect FpsOverlay::Place(Vec2 screen) {
  // The canvases' scale for a 1280x720 reference (width and height matched
  // half and half); the corner's read-outs end 90 reference pixels down.
  const float s = std::sqrt(screen.x / 1280.0f) * std::sqrt(screen.y / 720.0f);
  // At 1920x1080 s is 1.5, so the box starts at 45, 141 and measures 495 by 45.
  return {std::round(30 * s), std::round(94 * s), std::round(330 * s), std::round(30 * s)};
}

std::string FpsOverlay::ShortCount(size_t n) {
  char buf[32];
  if (n < 1000) std::snprintf(buf, sizeof buf, "%zu", n);
  else if (n < 1000000) std::snprintf(buf, sizeof buf, "%.1fk", double(n) / 1e3);
  else std::snprintf(buf, sizeof buf, "%.2fM", double(n) / 1e6);
  return buf;
}

void FpsOverlay::Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) {
  const Clock::time_point now = Clock::now();
  if (frames_ == 0 && windowStart_ == Clock::time_point{}) windowStart_ = now;
  ++frames_;
  const double seconds = std::chrono::duration<double>(now - windowStart_).count();
  // A first reading after a few frames, then one every half second.
  bool changed = false;
  if (seconds >= 0.5 || (rate_.empty() && frames_ >= 3 && seconds > 0)) {
    char ms[32];
    // The time is the mean over the stretch: 30 frames in 0.5 s read as 60 FPS 16.7 ms.
    std::snprintf(ms, sizeof ms, " %.1f ms", seconds * 1e3 / frames_);
    rate_ = std::to_string(int(std::lround(frames_ / seconds))) + " FPS" + ms;
    frames_ = 0;
    windowStart_ = now;
    changed = true;
  }
  if (rate_.empty()) return;
  const size_t triangles = stats_ ? stats_->triangles : 0;
  // The triangle count can change between readings, so either change rebuilds the text, with the
  // rate kept from the last reading.
  if (changed || triangles != shownTriangles_) {
    shownTriangles_ = triangles;
    text_ = stats_ ? rate_ + " " + ShortCount(triangles) + " tris" : rate_;
  }
  if (!shown_) return;
  const UIRect r = Place(screen);
  const float size = std::max(14.0f, r.height * 0.8f);
  out.Rect({r.x - 4, r.y}, {r.x + r.width, r.y + r.height}, {0, 0, 0, 0.35f});
  ui.AddText(block_, text_, r, {size, TextAlign::MiddleLeft, false, 1, 1}, {0.85f, 1, 0.6f, 1}, true, out, nullptr,
             true);
}

}  // namespace engine
