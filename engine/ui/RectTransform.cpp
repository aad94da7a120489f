/*
 * Computes a widget's window rectangle from its parent's and lists the fields for reflection.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(RectTransform);

void RectTransform::Reflect(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
  v.Field("pivot", pivot);
  v.Field("anchoredPosition", anchoredPosition);
  v.Field("sizeDelta", sizeDelta);
}

UIRect RectTransform::Place(const RectTransform& rt, const UIRect& parent, float unitScale, Vec2 nodeScale) {
  // Work y-up inside the parent (origin at its bottom-left), then flip.
  const Vec2 parentSize{parent.width, parent.height};
  const Vec2 aMin = rt.anchorMin * parentSize;
  const Vec2 aMax = rt.anchorMax * parentSize;
  // Equal anchors leave only sizeDelta, while spread anchors add their share of the parent: 0 to 1
  // in a 200 wide parent with a delta of -20 at scale 1 gives 180.
  const Vec2 size = (aMax - aMin) + rt.sizeDelta * unitScale;
  const Vec2 pivotPos = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition * unitScale;
  Vec2 lo = pivotPos - size * rt.pivot;
  Vec2 hi = lo + size;
  lo = pivotPos + (lo - pivotPos) * nodeScale;
  hi = pivotPos + (hi - pivotPos) * nodeScale;
  // A negative scale mirrors the corners; swapping them keeps width and height from going
  // negative.
  if (lo.x > hi.x) std::swap(lo.x, hi.x);
  if (lo.y > hi.y) std::swap(lo.y, hi.y);
  const float parentBottom = parent.y + parent.height;
  return {parent.x + lo.x, parentBottom - hi.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
