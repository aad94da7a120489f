#pragma once
// A slider: a value between minValue and maxValue that the pointer drags.
// fillRect (stretched from the start edge to the value) and handleRect
// (placed at the value) are children the slider moves by their anchors; the
// handle's parent is the track the pointer is measured against. Every change
// of value raises onValueChanged with the new value as a float argument
// (entries without an argument of their own receive it).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
struct UIRect;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Component {
  LONGSHOT_COMPONENT_TYPE(Slider)
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<Node> fillRect;
  Ref<Node> handleRect;
  EventList onValueChanged;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;

  // Clamps (and rounds with wholeNumbers); raises onValueChanged when the
  // value changed. Returns whether it did.
  bool SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  bool SetNormalizedValue(float t) { return SetValue(minValue + (maxValue - minValue) * t); }

  // The pointer at a window position while dragging: moves the value to the
  // matching point of the track.
  bool DragTo(Vec2 screenPos);
  // The rectangle the pointer is measured against (from the last layout).
  UIRect TrackRect() const;
  // Moves the fill and handle anchors to the value.
  void UpdateVisuals();

 private:
  float Constrain(float v) const;
};

}  // namespace engine
