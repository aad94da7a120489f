/*
 * Flattens the node trees of a scene's canvases into a list of elements, ordered from back to
 * front. LayoutRoot gives a canvas the whole screen and Visit descends from there, placing each
 * node inside its parent's rectangle and storing the result in its RectTransform. Nested canvases
 * with their own sorting order are set aside during the descent, and LayoutScene slots them in
 * between the root canvases.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
template <class T>
T* Enabled(Node& n) {
  T* c = n.GetComponent<T>();
  return c && c->enabled() ? c : nullptr;
}
}  // namespace

void UILayout::LayoutCanvas(Canvas& canvas, Vec2 screenSize, std::vector<UIElement>& out) {
  if (!canvas.isActiveAndEnabled()) return;
  // With no list to collect them, nested canvases are laid out in place under this canvas's order.
  LayoutRoot(canvas.node(), canvas, screenSize, out, nullptr);
}

void UILayout::LayoutRoot(Node& root, const Canvas& settings, Vec2 screenSize, std::vector<UIElement>& out,
                          std::vector<Nested>* nested) {
  const float scale = settings.ScaleFor(screenSize);
  const UIRect screen{0, 0, screenSize.x, screenSize.y};
  if (auto* rt = root.GetComponent<RectTransform>()) {
    // The root fills the screen whatever its own anchors, size or scale say.
    rt->screenRect_ = screen;
    rt->unitScale_ = scale;
  }
  UIElement e;
  e.node = &root;
  e.rect = screen;
  e.unitScale = scale;
  e.image = Enabled<Image>(root);
  e.text = Enabled<Text>(root);
  e.order = settings.sortingOrder;
  out.push_back(e);
  for (int i = 0; i < root.childCount(); ++i) Visit(*root.child(i), screen, scale, settings.sortingOrder, out, nested);
}

void UILayout::LayoutScene(const Scene& scene, Vec2 screenSize, std::vector<UIElement>& out) {
  static thread_local std::vector<Canvas*> canvases;
  static thread_local std::vector<Nested> pending, found;
  Canvas::RootCanvases(scene, canvases);
  // Only pending needs clearing, as queueFound leaves found empty each time.
  pending.clear();
  size_t next = 0;  // pending[next..] are sorted by order and not laid out yet
  auto queueFound = [&] {
    for (const Nested& n : found) {
      // Equal orders keep the sequence in which they were found. The search starts at next, so a
      // canvas of order 1 found inside one of order 5 still comes after it.
      auto at = std::upper_bound(pending.begin() + std::ptrdiff_t(next), pending.end(), n.order,
                                 [](int order, const Nested& p) { return order < p.order; });
      pending.insert(at, n);
    }
    found.clear();
  };
  // Nested canvases drawn below `order` (or at it, when inclusive) come first.
  auto layoutPendingBelow = [&](int order, bool inclusive) {
    while (next < pending.size() && (pending[next].order < order || (inclusive && pending[next].order == order))) {
      // next moves on before queueFound inserts, so new entries land only among those still
      // waiting.
      const Nested n = pending[next++];
      // The last argument tells Visit that this canvas's turn has come; otherwise it would be set
      // aside again without end.
      Visit(*n.node, n.parentRect, n.unitScale, n.order, out, &found, true);
      queueFound();
    }
  };
  for (Canvas* c : canvases) {
    // With root canvases at 0 and 10 and a nested one at 5 in the first, the result is 0, 5, 10. A
    // nested canvas that ties with a root canvas is drawn after it.
    layoutPendingBelow(c->sortingOrder, false);
    LayoutRoot(c->node(), *c, screenSize, out, &found);
    queueFound();
  }
  while (next < pending.size()) layoutPendingBelow(pending.back().order, true);
  // What follows is a fallback for scenes where no root canvas was found.
  if (!canvases.empty()) return;
  static const Canvas defaults;
  static std::unordered_set<std::string> reported;
  for (int i = 0; i < scene.rootCount(); ++i) {
    Node* root = scene.root(i);
    if (!root->activeInHierarchy()) continue;
    bool hasWidgets = root->GetComponent<RectTransform>() != nullptr;
    for (int c = 0; c < root->childCount() && !hasWidgets; ++c)
      hasWidgets = root->child(c)->GetComponent<RectTransform>() != nullptr;
    if (!hasWidgets) continue;
    // Layout runs again and again, so the set limits the warning to one for each scene name and
    // root path.
    if (reported.insert(scene.name() + root->Path()).second)
      Log::Warning("<color=orange>UI:</color> " + root->Path() + " in scene \"" + scene.name() +
                   "\" has widgets but no Canvas; drawing it on a default 1280x720 canvas");
    LayoutRoot(*root, defaults, screenSize, out, nullptr);
  }
}

void UILayout::Visit(Node& node, const UIRect& parentRect, float unitScale, int order, std::vector<UIElement>& out,
                     std::vector<Nested>* nested, bool isNestedRoot) {
  // Skips the whole subtree, whose transforms keep the rectangles of their last layout.
  if (!node.activeSelf()) return;
  if (!isNestedRoot && nested)
    if (Canvas* own = Enabled<Canvas>(node); own && own->overrideSorting) {
      nested->push_back({&node, parentRect, unitScale, own->sortingOrder});
      return;
    }
  // A node without a RectTransform hands its parent's rectangle and scale on to its children
  // unchanged.
  UIRect rect = parentRect;
  float scale = unitScale;
  if (auto* rt = node.GetComponent<RectTransform>()) {
    const Vec3 s = node.localScale();
    rect = RectTransform::Place(*rt, parentRect, unitScale, Vec2(s.x, s.y));
    // The vertical scale alone drives the unit scale, with its sign dropped so a flipped node
    // keeps a positive one: 2 with a scale of -0.5 gives 1.
    scale = unitScale * std::abs(s.y);
    rt->screenRect_ = rect;
    rt->unitScale_ = scale;
  }
  UIElement e;
  e.node = &node;
  e.rect = rect;
  e.unitScale = scale;
  e.image = Enabled<Image>(node);
  e.text = Enabled<Text>(node);
  e.button = Enabled<Button>(node);
  e.slider = Enabled<Slider>(node);
  if (e.button) e.tint = e.button->CurrentTint();
  e.order = order;
  // Added before its children, so they are drawn over it and are hit first when the list is
  // scanned from the back.
  out.push_back(e);
  for (int i = 0; i < node.childCount(); ++i) Visit(*node.child(i), rect, scale, order, out, nested);
}

}  // namespace engine
