#pragma once
// Screen-space placement of a UI node, relative to its parent's rectangle:
// anchors in the parent's unit square, a pivot, an offset and a size in
// reference pixels (the canvas scales reference pixels to the screen).
//
// As designers expect from other editors, the unit square and offsets are
// y-up: anchor (0, 0) is the parent's bottom-left corner and a positive
// anchoredPosition.y moves the widget up. The computed screenRect is in
// window pixels with the origin top-left, like pointer positions. The node's
// local scale (x, y) scales the rectangle about its pivot and everything
// under it, which is how pop-ups animate.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Window pixels, origin top-left.
struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;

  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  bool operator==(const UIRect&) const = default;
};

class RectTransform : public Component {
  LONGSHOT_COMPONENT_TYPE(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void Reflect(FieldVisitor& v) override;

  // Where the last layout pass (drawing or hit testing) put this widget.
  const UIRect& screenRect() const { return screenRect_; }
  // Window pixels per reference pixel here (canvas scale times the scales
  // of this node and its UI ancestors).
  float unitScale() const { return unitScale_; }

  // The placement rule, on its own for the layout pass and tests: `parent`
  // is in window pixels (top-left origin), `unitScale` the parent's.
  static UIRect Place(const RectTransform& rt, const UIRect& parent, float unitScale, Vec2 nodeScale);

 private:
  friend class UILayout;
  UIRect screenRect_;
  float unitScale_ = 1;
};

}  // namespace engine
