/*
 * Keeps a value within its range and mirrors it in the anchors of the fill and handle. DragTo
 * turns a pointer position into a fraction of the track, which passes through SetNormalizedValue
 * to SetValue. SetValue constrains it, moves the visuals and raises the event, in that order, so
 * listeners see the slider already updated.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LONGSHOT_COMPONENT(Slider);

void Slider::Reflect(FieldVisitor& v) {
  v.Field("minValue", minValue);
  v.Field("maxValue", maxValue);
  v.Field("value", value);
  v.Field("wholeNumbers", wholeNumbers);
  v.Field("interactable", interactable);
  static const std::vector<const char*> dirs{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
  v.Enum("direction", direction, dirs);
  v.Field("fillRect", fillRect);
  v.Field("handleRect", handleRect);
  v.Field("onValueChanged", onValueChanged);
}

void Slider::OnEnable() {
  // Brings a value set outside the range into it without raising the event.
  value = Constrain(value);
  UpdateVisuals();
}

float Slider::Constrain(float v) const {
  // Sorted because clamp requires lo <= hi, and minValue may be the larger one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

bool Slider::SetValue(float v) {
  v = Constrain(v);
  // Compared after constraining, so a drag that stays on the same whole number raises nothing.
  if (v == value) return false;
  value = v;
  UpdateVisuals();
  onValueChanged.Invoke(&node(), MessageArg(value));
  return true;
}

void Slider::SetValueWithoutNotify(float v) {
  value = Constrain(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also holds for a range that runs backwards: from 10 to 0, the value 7 gives -3 / -10 = 0.3.
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

UIRect Slider::TrackRect() const {
  // The handle's parent is preferred, then the fill's, then the slider's own rectangle.
  for (const Ref<Node>* r : {&handleRect, &fillRect}) {
    if (Node* n = r->get())
      if (Node* track = n->parent())
        if (auto* rt = track->GetComponent<RectTransform>()) return rt->screenRect();
  }
  if (auto* rt = node().GetComponent<RectTransform>()) return rt->screenRect();
  return {};
}

bool Slider::DragTo(Vec2 p) {
  if (!interactable || !isActiveAndEnabled()) return false;
  const UIRect track = TrackRect();
  float t = 0;
  switch (direction) {
    case SliderDirection::LeftToRight: t = track.width > 0 ? (p.x - track.x) / track.width : 0; break;
    case SliderDirection::RightToLeft: t = track.width > 0 ? 1 - (p.x - track.x) / track.width : 0; break;
    // Window y grows downwards, hence the inversion: on a track at y 100 with height 200, a
    // pointer at 150 gives 1 - 0.25 = 0.75.
    case SliderDirection::BottomToTop: t = track.height > 0 ? 1 - (p.y - track.y) / track.height : 0; break;
    case SliderDirection::TopToBottom: t = track.height > 0 ? (p.y - track.y) / track.height : 0; break;
  }
  return SetNormalizedValue(std::clamp(t, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  // Anchors are y-up, so "top to bottom" grows from anchor 1 down.
  if (Node* n = fillRect.get())
    if (auto* rt = n->GetComponent<RectTransform>()) {
      // Only the sliding axis is touched. At t = 0.25 a reversed fill spans 0.75 to 1, a normal
      // one 0 to 0.25.
      rt->anchorMin[axis] = reversed ? 1 - t : 0;
      rt->anchorMax[axis] = reversed ? 1 : t;
    }
  if (Node* n = handleRect.get())
    if (auto* rt = n->GetComponent<RectTransform>()) {
      const float at = reversed ? 1 - t : t;
      rt->anchorMin[axis] = at;
      rt->anchorMax[axis] = at;
    }
}

}  // namespace engine
