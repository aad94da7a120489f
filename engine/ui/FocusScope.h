#pragma once
// Marks a panel whose buttons and sliders keyboard and game pad can reach.
// The top-most active scope (the one drawn last) owns the focus, so a
// pop-up over a panel takes the keys while it is shown. `firstSelected` is
// focused when the scope takes over; `cancelButton` is clicked by the back
// input (Escape, pad B). A panel without a cancel button leaves the back
// input to its own code (the main menu's exit rule).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

class FocusScope : public Component {
  LONGSHOT_COMPONENT_TYPE(FocusScope)
 public:
  Ref<Node> firstSelected;
  Ref<Node> cancelButton;
  // While set the panel reads the keys itself (waiting for a key to bind):
  // the focus stays where it is and no key moves, presses or cancels.
  bool suspended = false;

  void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
