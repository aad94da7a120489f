#include "engine/ui/UILayout.h"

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
  LayoutRoot(canvas.node(), canvas, screenSize, out);
}

void UILayout::LayoutRoot(Node& root, const Canvas& settings, Vec2 screenSize, std::vector<UIElement>& out) {
  const float scale = settings.ScaleFor(screenSize);
  const UIRect screen{0, 0, screenSize.x, screenSize.y};
  if (auto* rt = root.GetComponent<RectTransform>()) {
    rt->screenRect_ = screen;
    rt->unitScale_ = scale;
  }
  UIElement e;
  e.node = &root;
  e.rect = screen;
  e.unitScale = scale;
  e.image = Enabled<Image>(root);
  e.text = Enabled<Text>(root);
  out.push_back(e);
  for (int i = 0; i < root.childCount(); ++i) Visit(*root.child(i), screen, scale, out);
}

void UILayout::LayoutScene(const Scene& scene, Vec2 screenSize, std::vector<UIElement>& out) {
  static thread_local std::vector<Canvas*> canvases;
  Canvas::RootCanvases(scene, canvases);
  for (Canvas* c : canvases) LayoutCanvas(*c, screenSize, out);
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
    if (reported.insert(scene.name() + root->Path()).second)
      Log::Warning("<color=orange>UI:</color> " + root->Path() + " in scene \"" + scene.name() +
                   "\" has widgets but no Canvas; drawing it on a default 1280x720 canvas");
    LayoutRoot(*root, defaults, screenSize, out);
  }
}

void UILayout::Visit(Node& node, const UIRect& parentRect, float unitScale, std::vector<UIElement>& out) {
  if (!node.activeSelf()) return;
  UIRect rect = parentRect;
  float scale = unitScale;
  if (auto* rt = node.GetComponent<RectTransform>()) {
    const Vec3 s = node.localScale();
    rect = RectTransform::Place(*rt, parentRect, unitScale, Vec2(s.x, s.y));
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
  out.push_back(e);
  for (int i = 0; i < node.childCount(); ++i) Visit(*node.child(i), rect, scale, out);
}

}  // namespace engine
