/*
 * Turns pointer presses and releases into events. Press must succeed before Release does anything,
 * and Click runs both in turn.
 */
#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(Button);

void Button::Reflect(FieldVisitor& v) {
  v.Field("interactable", interactable);
  v.Field("onClick", onClick);
  v.Field("onPress", onPress);
  v.Field("onRelease", onRelease);
  v.Field("pressedTint", pressedTint);
  v.Field("disabledTint", disabledTint);
}

Color Button::CurrentTint() const {
  if (!interactable) return disabledTint;
  if (pressed_) return pressedTint;
  return Color{};
}

bool Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  pressed_ = true;
  onPress.Invoke(&node());
  return true;
}

bool Button::Release(bool inside) {
  if (!pressed_) return false;
  // Cleared before the enabled check, so a button disabled while held does not stay pressed; it
  // just sends no events.
  pressed_ = false;
  if (!isActiveAndEnabled()) return false;
  onRelease.Invoke(&node());
  // Tested again because an onRelease handler may have switched the button off; the release still
  // counts, but no click follows.
  if (inside && interactable) {
    lastClicked_.Reset(this);
    onClick.Invoke(&node());
  }
  return true;
}

Ref<Button> Button::lastClicked_;

Button* Button::TakeLastClicked() {
  Button* b = lastClicked_.get();
  lastClicked_.Reset();
  return b;
}

bool Button::Click() {
  if (!Press()) return false;
  return Release(true);
}

}  // namespace engine
