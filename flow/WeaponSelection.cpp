/*
 * Runs the weapon shop: OnClick tells the buttons apart by node name and shows a weapon, buys it,
 * opens the store or goes back. SetWeapon is where showing comes together: it sets weaponId, swaps
 * the display model, fills in ratings and price, and ends in ShowOwnership, which equips an owned
 * weapon or offers the buy button. Cash, ownership and the equipped weapon are kept in PrefKeys.
 * BuyWeapon takes price and cash from the texts on the panel, so those must be up to date when it
 * runs.
 */
#include "flow/WeaponSelection.h"

#include <array>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/Economy.h"
#include "flow/GameStore.h"
#include "contracts/PrefKeys.h"
#include "flow/TextParse.h"
#include "monetisation/AdsManager.h"
#include "weapons/WeaponCatalogue.h"

LONGSHOT_COMPONENT(WeaponSelection);

void WeaponSelection::Reflect(engine::FieldVisitor& v) {
  v.Field("cash", cash);
  v.Field("gameStore", gameStore);
  v.Field("mainMenu", mainMenu);
  v.Field("weaponId", weaponId);
  v.Field("weapons", weapons);
  v.Field("weaponTextDetails", weaponTextDetails);
  v.Field("weaponImageDetails", weaponImageDetails);
  v.Field("equippedFlag", equippedFlag);
  v.Field("buyWeapon", buyWeapon);
  v.Field("weaponPrice", weaponPrice);
  v.Field("weaponLocks", weaponLocks);
  v.Field("equippedTags", equippedTags);
}

void WeaponSelection::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

// References left unset are skipped, so a panel without some of its parts still works.
void WeaponSelection::SetActive(const engine::Ref<engine::Node>& node, bool active) {
  if (node) node->SetActive(active);
}

void WeaponSelection::OnEnable() {
  // Paired with the Remove in OnDisable: the panel answers a reward only while it is enabled.
  AdsManager::RewardedAdReward.Add(this, [this] { GetCashReward(); });
  weaponId = weaponBeforeStore_ ? weaponBeforeStore_ : PrefKeys::WeaponId.Get();
  // Good for one return only; the next opening starts from the equipped weapon again.
  weaponBeforeStore_ = 0;
  Update();
  HideOwnedLocks();
  if (const weapons::CatalogueEntry* w = weapons::FindWeapon(weaponId)) SetWeapon(std::string(w->name));
  GameStore::SetReturn(gameStore.get(), false, false, true);
}

// The display models stand in the 3D scene, outside the panel: they leave
// with it.
void WeaponSelection::OnDisable() {
  AdsManager::RewardedAdReward.Remove(this);
  for (auto& model : this->weapons) SetActive(model, false);
}
void WeaponSelection::GetCashReward() { Economy::AddCash(500); }

void WeaponSelection::Update() {
  if (cash) cash->text = std::to_string(PrefKeys::Cash.Get());
}

// Only hides locks and never shows one again. The loop stops at the shorter of catalogue and lock
// list.
void WeaponSelection::HideOwnedLocks() {
  for (int id = 1; id <= int(weapons::kCatalogue.size()) && id <= int(weaponLocks.size()); ++id)
    if (PrefKeys::WeaponUnlocked(id)) SetActive(weaponLocks[size_t(id - 1)], false);
}

// A rating of 75 reads "75/100" and fills its bar to 0.75. Read-outs or bars missing from the
// lists are passed over.
void WeaponSelection::ShowRatings(const std::array<int, 4>& ratings) {
  for (size_t i = 0; i < ratings.size(); ++i) {
    if (i < weaponTextDetails.size() && weaponTextDetails[i])
      weaponTextDetails[i]->text = "<color=#FF7800FF>" + std::to_string(ratings[i]) + "</color>/100";
    if (i < weaponImageDetails.size() && weaponImageDetails[i])
      weaponImageDetails[i]->fillAmount = float(ratings[i]) / 100.0f;
  }
}

void WeaponSelection::ShowOwnership() {
  if (PrefKeys::WeaponUnlocked(weaponId)) {
    PrefKeys::WeaponId.Set(weaponId);
    // One pass lights the new tag and puts out the old one. The other branch leaves the tags
    // alone, as looking at a weapon not owned does not change which one is equipped.
    for (int id = 1; id <= int(equippedTags.size()); ++id) SetActive(equippedTags[size_t(id - 1)], id == weaponId);
    SetActive(equippedFlag, true);
    SetActive(buyWeapon, false);
    if (weaponPrice) weaponPrice->node().SetActive(false);
  } else {
    SetActive(equippedFlag, false);
    SetActive(buyWeapon, true);
    if (weaponPrice) weaponPrice->node().SetActive(true);
  }
}

void WeaponSelection::SetWeapon(const std::string& _weapon) {
  // All models go off first, so the one shown before does not stay beside the new one. With an
  // unknown name none comes back, the ratings read 0 and weaponId keeps its value.
  for (auto& model : this->weapons) SetActive(model, false);
  std::array<int, 4> ratings{0, 0, 0, 0};
  if (const weapons::CatalogueEntry* w = weapons::FindWeapon(_weapon)) {
    weaponId = w->id;
    if (weaponId - 1 < int(this->weapons.size())) SetActive(this->weapons[size_t(weaponId - 1)], true);
    ratings = w->ratings;
    if (weaponPrice) weaponPrice->text = std::to_string(w->price);
  }
  ShowRatings(ratings);
  ShowOwnership();
}

void WeaponSelection::BuyWeapon() {
  // The read-out is refreshed first: a reward paid since the last frame
  // must not be overwritten by a stale figure.
  Update();
  // A missing text counts like an unreadable one: both give no value, and the purchase stops
  // before anything is spent.
  const auto price = weaponPrice ? TextParse::Int(weaponPrice->text) : std::nullopt;
  const auto have = cash ? TextParse::Int(cash->text) : std::nullopt;
  if (!price || !have) {
    engine::Log::Error("<color=red>WeaponSelection:</color> price or cash text is not a number; nothing bought");
    return;
  }
  const int left = Economy::CashAfter(*have, *price);
  // Exactly 0 left still buys; only a negative result leads to the store.
  if (left < 0) {
    OpenStore();
    return;
  }
  if (cash) cash->text = std::to_string(left);
  // Has to come before the next two steps, which read the unlocked state: earlier, the lock would
  // stay and SetWeapon would offer the weapon for sale again.
  Economy::PayForWeapon(left, weaponId);
  HideOwnedLocks();
  if (const weapons::CatalogueEntry* w = weapons::FindWeapon(weaponId)) SetWeapon(std::string(w->name));
  FocusWeaponButton();
}

// Buy goes away once the weapon is owned: keys and pad carry on from the
// weapon just bought, not from whatever button happens to be nearest.
void WeaponSelection::FocusWeaponButton() {
  auto* focus = engine::TheEngine().Service<engine::FocusNavigator>();
  // An id of 0 wraps round to a huge index, which the size test below turns away. The lock sits on
  // the weapon's button, so its parent is what takes the focus.
  const size_t i = size_t(weaponId - 1);
  if (focus && i < weaponLocks.size() && weaponLocks[i]) focus->Focus(weaponLocks[i]->parent());
}

void WeaponSelection::OpenStore() {
  // Noted here because OnEnable sets weaponId anew when the shop comes back.
  weaponBeforeStore_ = weaponId;
  node().SetActive(false);
  SetActive(gameStore, true);
}

void WeaponSelection::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  // Catalogue names are tried first, so a weapon's button works by carrying the weapon's name.
  // Names that match nothing are ignored.
  if (weapons::FindWeapon(std::string_view(name))) {
    SetWeapon(name);
  } else if (name == "Buy") {
    BuyWeapon();
  } else if (name == "GetCash") {
    OpenStore();
  } else if (name == "Back") {
    node().SetActive(false);
    SetActive(mainMenu, true);
  } else if (name == "RewardedCash") {
    AdsManager::ShowRewardedAd();
  }
}
