#pragma once
// The store panel: the cash read-out and a rewarded video for 500 cash.
// It remembers which screen sent the player here (the return flags, written
// by that screen as it is shown) and goes back there on "Back".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class GameStore : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GameStore)
 public:
  engine::Ref<engine::Text> cash;
  engine::Ref<engine::Node> mainMenu;
  engine::Ref<engine::Node> levelSelection;
  engine::Ref<engine::Node> weaponSelection;
  bool mm = true;  // return to the main menu
  bool ls = false;  // ... the level selection
  bool ws = false;  // ... the weapon shop

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnClick(engine::Node* clicked);
  void GetCashReward();

  // Sets the return flags on the store panel `store` (its GameStore).
  static void SetReturn(engine::Node* store, bool mainMenu, bool levelSelection, bool weaponShop);
};
