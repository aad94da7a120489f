#pragma once
// One promotion icon that shows the next of four games every 3 s and opens
// the store page of the game it shows when pressed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class GamePromotion : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GamePromotion)
 public:
  static constexpr float kIconSeconds = 3.0f;

  engine::Ref<engine::Node> icon;
  int iconId = 1;
  std::string packageId;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnClick(engine::Node* clicked);

 private:
  engine::Sequence Rotate();
};
