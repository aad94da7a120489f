#pragma once
// The weapon shop of the menu scene. Showing an owned weapon equips it at
// once ("WeaponId"); showing one not owned offers it for its price. A buy
// the cash does not cover sends the player to the store; an affordable one
// spends the cash and unlocks the weapon in one write of the saved game,
// then shows (and so equips) it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine

class WeaponSelection : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(WeaponSelection)
 public:
  engine::Ref<engine::Text> cash;
  engine::Ref<engine::Node> gameStore;
  engine::Ref<engine::Node> mainMenu;
  int weaponId = 1;  // the weapon on show
  std::vector<engine::Ref<engine::Node>> weapons;  // display models, element id - 1; shown with the shop
  std::vector<engine::Ref<engine::Text>> weaponTextDetails;   // the four rating read-outs
  std::vector<engine::Ref<engine::Image>> weaponImageDetails;  // the four rating bars
  engine::Ref<engine::Node> equippedFlag;
  engine::Ref<engine::Node> buyWeapon;
  engine::Ref<engine::Text> weaponPrice;
  std::vector<engine::Ref<engine::Node>> weaponLocks;   // on each weapon's button
  std::vector<engine::Ref<engine::Node>> equippedTags;  // on each weapon's button

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnClick(engine::Node* clicked);
  void SetWeapon(const std::string& _weapon);
  void BuyWeapon();
  void GetCashReward();

 private:
  void HideOwnedLocks();
  void ShowRatings(const std::array<int, 4>& ratings);
  void ShowOwnership();
  void OpenStore();
  void FocusWeaponButton();
  static void SetActive(const engine::Ref<engine::Node>& node, bool active);

  // The weapon on show when the store was opened from here (0: none): the
  // way back shows it again, so a player who went for cash can buy it.
  int weaponBeforeStore_ = 0;
};
