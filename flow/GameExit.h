#pragma once
// The exit confirmation: "Yes" quits the game, "No" goes back to the menu.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class GameExit : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GameExit)
 public:
  engine::Ref<engine::Node> mainMenu;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnClick(engine::Node* clicked);
};
