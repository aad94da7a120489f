#pragma once
// A button. Content binds its events: onClick usually to the panel's
// OnClick with the button itself as the argument ("@sender"), so the panel
// switches on the clicked node's name; onPress / onRelease drive hold-type
// on-screen controls. A non-interactable button ignores everything.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class Button : public Component {
  LONGSHOT_COMPONENT_TYPE(Button)
 public:
  bool interactable = true;
  EventList onClick;
  EventList onPress;
  EventList onRelease;

  void Reflect(FieldVisitor& v) override;

  // Pointer went down / up on the button; Release(true) over the button is a
  // click. Each returns false when the button ignored it.
  bool Press();
  bool Release(bool inside = true);
  // A whole press-and-release, as a tap or the console's click.
  bool Click();
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

}  // namespace engine
