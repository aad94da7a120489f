#pragma once
// One layout pass over a canvas: every active node under it gets its window
// rectangle (stored on its RectTransform) and lands in a flat list in drawing
// order, parents before children, siblings in order. The renderer draws that
// list front to back; the click dispatcher walks it backwards to find the
// top-most widget. A node without a RectTransform fills its parent.
//
// A canvas nested in another one is part of it, unless it sets
// overrideSorting: then it is laid out in its parent's rectangle but drawn
// (and hit) at its own sortingOrder among the root canvases, which is how a
// panel rises above a canvas drawn later than its own.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Node;
class Canvas;
class Image;
class Text;
class Button;
class Slider;

struct UIElement {
  Node* node = nullptr;
  UIRect rect;
  float unitScale = 1;  // window pixels per reference pixel
  Image* image = nullptr;    // enabled widgets on the node, if any
  Text* text = nullptr;
  Button* button = nullptr;
  Slider* slider = nullptr;
  Color tint;  // the nearest enclosing button's tint, for its own graphics
  int order = 0;  // sortingOrder of the canvas it is drawn with; the list is sorted by it
};

class UILayout {
 public:
  // Appends the canvas's elements to `out`.
  static void LayoutCanvas(Canvas& canvas, Vec2 screenSize, std::vector<UIElement>& out);
  // All root canvases of a scene, in drawing order. A scene without any
  // canvas still shows its widgets: each scene root that has a
  // RectTransform, or a child with one, is drawn as if it carried a default
  // canvas (logged once per node, since it is an authoring slip).
  static void LayoutScene(const class Scene& scene, Vec2 screenSize, std::vector<UIElement>& out);

 private:
  struct Nested {
    Node* node;
    UIRect parentRect;
    float unitScale;
    int order;
  };
  static void LayoutRoot(Node& root, const Canvas& settings, Vec2 screenSize, std::vector<UIElement>& out,
                         std::vector<Nested>* nested);
  static void Visit(Node& node, const UIRect& parentRect, float unitScale, int order, std::vector<UIElement>& out,
                    std::vector<Nested>* nested, bool isNestedRoot = false);
};

}  // namespace engine
