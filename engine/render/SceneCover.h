#pragma once
// What of the frame the 3D scene can still be seen in once the UI is on
// top. The UI is always drawn after the scene, so where an opaque plain
// rectangle of it spans the frame from an edge (the scoped rifle's black
// bars, a backdrop, a full fade), every scene pixel under it would be
// shaded for nothing: on a software rasteriser the scoped view paid for
// almost half its pixels that way.
#include "engine/render/Batch2D.h"

namespace engine {

// Window pixels, origin top-left, right and bottom edges excluded.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 > x0 ? x1 - x0 : 0; }
  int height() const { return y1 > y0 ? y1 - y0 : 0; }
  bool operator==(const PixelRect&) const = default;
};

// The part of a `width` x `height` frame that `ui` leaves uncovered, as one
// rectangle: opaque plain rectangles that reach across the whole of what
// is still open cut it down from its sides; anything else (blended,
// pictured, rotated, or covering a hole in the middle) leaves it be.
PixelRect VisibleSceneRect(const Batch2D& ui, int width, int height);

// How many of `ui`'s first commands only tint the scene under them: plain
// colour that is soft, or that covers the whole `width` x `height` frame
// (a dimmed backdrop, the pain flash). Nothing else of the UI lies under
// them, so they can be drawn onto the scene before it is stretched over
// the frame, at its lower resolution: a software rasteriser blends each of
// them over every pixel of the frame otherwise.
size_t SceneTints(const Batch2D& ui, int width, int height);

}  // namespace engine
