/*
 * Keeps a registry of enabled canvases, from which RootCanvases picks one scene's outermost ones
 * in drawing order, and works out the scale from reference pixels to window pixels.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(Canvas);

namespace {
// Enabled canvases of every scene, in the order they were enabled. Scenes
// disable their components when unloaded, so nothing here outlives its node.
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
}  // namespace

void Canvas::Reflect(FieldVisitor& v) {
  v.Field("referenceResolution", referenceResolution);
  v.Field("matchWidthOrHeight", matchWidthOrHeight);
  v.Field("scaleWithScreen", scaleWithScreen);
  v.Field("sortingOrder", sortingOrder);
  v.Field("overrideSorting", overrideSorting);
}

void Canvas::OnEnable() {
  auto& r = Registry();
  // The check keeps a canvas from being listed, and so drawn, twice.
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() { std::erase(Registry(), this); }

float Canvas::ScaleFor(Vec2 screen) const {
  // Sizes of zero or less would break the logarithms, so they give a scale of 1.
  if (!scaleWithScreen || referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float logW = std::log2(screen.x / referenceResolution.x);
  const float logH = std::log2(screen.y / referenceResolution.y);
  // Blending logarithms makes opposite ratios cancel: twice the width and half the height at 0.5
  // give 1, where a plain average would give 1.25.
  return std::exp2(logW + (logH - logW) * m);
}

void Canvas::RootCanvases(const Scene& scene, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : Registry()) {
    if (&c->scene() != &scene || !c->isActiveAndEnabled()) continue;
    Node* parent = c->node().parent();
    if (parent && parent->GetComponentInParent<Canvas>()) continue;
    out.push_back(c);
  }
  // Canvases of equal order stay in the order they were enabled.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

}  // namespace engine
