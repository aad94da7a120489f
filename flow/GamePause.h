#pragma once
// The mission's pause panel. The HUD's pause button opens it and stops the
// clock; its buttons call OnClick with themselves and it switches on their
// names: "Resume" runs the clock again and hides the panel, "Restart" runs
// the clock and reloads the mission. The panel's settings (music, sound,
// sensitivity) and its way back to the menu come with the menus.
#include "engine/core/Component.h"

namespace engine {
class Node;
}

class GamePause : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GamePause)
 public:
  void Awake() override;
  void OnClick(engine::Node* clicked);
};
