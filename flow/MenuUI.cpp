#include "flow/MenuUI.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/FocusNavigator.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Text.h"
#include "flow/Economy.h"
#include "flow/GameStore.h"
#include "flow/MissionSuccess.h"
#include "contracts/PrefKeys.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(MenuUI);

namespace {
// The platform's back key: Escape on a desktop, the back button on a phone.
constexpr const char* kBackInput = "UI Cancel";
}  // namespace

void MenuUI::Reflect(engine::FieldVisitor& v) {
  v.Field("cash", cash);
  v.Field("gameStore", gameStore);
  v.Field("gameExit", gameExit);
  v.Field("levelSelection", levelSelection);
  v.Field("weaponSelection", weaponSelection);
  v.Field("gameSettings", gameSettings);
}

void MenuUI::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void MenuUI::EnsureFirstWeapon() {
  if (PrefKeys::Weapon(1) != PrefKeys::kLocked) return;
  PrefKeys::UnlockWeapon(1);
  PrefKeys::WeaponId.Set(1);
}

void MenuUI::Start() {
  EnsureFirstWeapon();
  if (MissionSuccess::showLevelSelection) {
    MissionSuccess::showLevelSelection = false;
    node().SetActive(false);
    if (levelSelection) levelSelection->SetActive(true);
  }
}

void MenuUI::OnEnable() {
  backArmed_ = false;
  engine::Time().timeScale = 1;
  AdsManager::RewardedAdReward.Add(this, [this] { GetCashReward(); });
  UpdateCash(PrefKeys::Cash.Get());
  GameStore::SetReturn(gameStore.get(), true, false, false);
}

void MenuUI::OnDisable() { AdsManager::RewardedAdReward.Remove(this); }

void MenuUI::GetCashReward() { Economy::AddCash(500); }

void MenuUI::UpdateCash(int _cash) {
  if (cash) cash->text = std::to_string(_cash);
}

void MenuUI::Update() {
  // Kept current, since a rewarded video can pay while the menu is shown.
  UpdateCash(PrefKeys::Cash.Get());
  auto* input = engine::TheEngine().Service<engine::InputSystem>();
  if (!input) return;
  // A hold that began before the menu was shown, or that already opened the
  // exit confirmation, must be let go first: the key that answered "No"
  // must not bring the question straight back.
  // A panel over the menu (the store opened by "+") takes the back key for
  // its own way back: the press that closes it must not ask to exit too.
  auto* focus = engine::TheEngine().Service<engine::FocusNavigator>();
  if (focus && focus->scope() && &focus->scope()->node() != &node()) {
    backArmed_ = false;
    return;
  }
  if (!input->GetButton(kBackInput)) {
    backArmed_ = true;
    return;
  }
  if (backArmed_ && gameExit && !gameExit->activeSelf()) {
    backArmed_ = false;
    gameExit->SetActive(true);
    AdsManager::ShowInterstitialAd();
  }
}

void MenuUI::Switch(engine::Node* to, bool interstitial) {
  node().SetActive(false);
  if (to) to->SetActive(true);
  if (interstitial) AdsManager::ShowInterstitialAd();
}

void MenuUI::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Play") {
    Switch(levelSelection.get(), true);
  } else if (name == "Weapons") {
    Switch(weaponSelection.get(), true);
  } else if (name == "Back") {
    Switch(gameExit.get(), true);
  } else if (name == "Settings") {
    Switch(gameSettings.get(), false);
  } else if (name == "Store") {
    Switch(gameStore.get(), false);
  } else if (name == "GetCash") {
    if (gameStore) gameStore->SetActive(true);
  } else if (name == "RewardedCash") {
    AdsManager::ShowRewardedAd();
  }
}
