#pragma once
// Screen-space placement of a UI node, relative to its parent's rectangle:
// anchors in the parent's unit square, a pivot, an offset and a size in
// reference pixels (the canvas scales reference pixels to the screen).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform : public Component {
  LONGSHOT_COMPONENT_TYPE(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
