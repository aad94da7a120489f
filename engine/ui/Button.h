#pragma once
// A button. Content binds its events: onClick usually to the panel's
// OnClick with the button itself as the argument ("@sender"), so the panel
// switches on the clicked node's name; onPress / onRelease drive hold-type
// on-screen controls. A non-interactable button ignores everything.
//
// The button's own Image and Text are drawn multiplied by pressedTint while
// held and by disabledTint while not interactable; their colours are left
// alone, since game code sets them.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Button : public Component {
  LONGSHOT_COMPONENT_TYPE(Button)
 public:
  bool interactable = true;
  EventList onClick;
  EventList onPress;
  EventList onRelease;
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  void Reflect(FieldVisitor& v) override;

  // Pointer went down / up on the button; Release(true) over the button is a
  // click. Each returns false when the button ignored it.
  bool Press();
  bool Release(bool inside = true);
  // A whole press-and-release, as a tap or the console's click.
  bool Click();
  bool pressed() const { return pressed_; }
  // The tint its graphics are drawn with now.
  Color CurrentTint() const;
  // The button clicked last, by any means, once: the keyboard focus moves to
  // a button the pointer clicked, so going back to its panel by keys lands
  // on it.
  static Button* TakeLastClicked();

 private:
  bool pressed_ = false;
  static Ref<Button> lastClicked_;
};

}  // namespace engine
