#pragma once
// The root of a UI hierarchy. Widgets under it are laid out in reference
// pixels and scaled to the window: the scale blends (geometrically) between
// the width ratio and the height ratio by matchWidthOrHeight, so a 1280x720
// layout fills a 1920x1080 window and stays readable on a tall phone.
// Canvases draw after the 3D scene, lowest sortingOrder first; a canvas
// under another canvas is only a container of the outer one, unless it sets
// overrideSorting to draw at its own sortingOrder.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

class Canvas : public Component {
  LONGSHOT_COMPONENT_TYPE(Canvas)
 public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;  // 0 follows the width, 1 the height
  bool scaleWithScreen = true;      // false: one reference pixel is one window pixel
  int sortingOrder = 0;
  bool overrideSorting = false;  // nested: draw at this canvas's sortingOrder, not the parent's

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Window pixels per reference pixel for a window of this size.
  float ScaleFor(Vec2 screen) const;

  // The enabled top-level canvases of a scene in drawing order.
  static void RootCanvases(const Scene& scene, std::vector<Canvas*>& out);
};

}  // namespace engine
