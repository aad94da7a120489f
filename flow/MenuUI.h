#pragma once
// The main menu. At the menu scene's start it makes sure weapon 1 is owned
// and equipped (the first start), and after a win's "Next" it goes straight
// on to the level selection. Whenever it is shown it runs the clock again,
// so every way back from a mission (with the clock stopped) arrives at a
// running menu. The platform's back key (Escape) asks to exit here and only
// here.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class MenuUI : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(MenuUI)
 public:
  engine::Ref<engine::Text> cash;
  engine::Ref<engine::Node> gameStore;
  engine::Ref<engine::Node> gameExit;
  engine::Ref<engine::Node> levelSelection;
  engine::Ref<engine::Node> weaponSelection;
  engine::Ref<engine::Node> gameSettings;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnClick(engine::Node* clicked);
  void GetCashReward();
  void UpdateCash(int _cash);

  // The first-start rule on its own (also run by Start).
  static void EnsureFirstWeapon();

 private:
  void Switch(engine::Node* to, bool interstitial);

  bool backArmed_ = false;
};
