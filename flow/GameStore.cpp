/*
 * Shows the saved cash, pays out for a rewarded ad and returns to the screen that opened the
 * store. "GetReward" only asks for the ad; the cash is added when AdsManager's reward event calls
 * back, and Update then reads the new amount from the preferences. The opening screen calls
 * SetReturn to choose where "Back" leads.
 */
#include "flow/GameStore.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "flow/Economy.h"
#include "contracts/PrefKeys.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(GameStore);

void GameStore::Reflect(engine::FieldVisitor& v) {
  v.Field("cash", cash);
  v.Field("mainMenu", mainMenu);
  v.Field("levelSelection", levelSelection);
  v.Field("weaponSelection", weaponSelection);
  v.Field("mm", mm);
  v.Field("ls", ls);
  v.Field("ws", ws);
}

void GameStore::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

// Subscribed only while the store is enabled, so a reward announced while it is hidden adds
// nothing here. `this` is the key by which OnDisable removes the callback.
void GameStore::OnEnable() { AdsManager::RewardedAdReward.Add(this, [this] { GetCashReward(); }); }
void GameStore::OnDisable() { AdsManager::RewardedAdReward.Remove(this); }
void GameStore::GetCashReward() { Economy::AddCash(500); }

void GameStore::Update() {
  if (cash) cash->text = std::to_string(PrefKeys::Cash.Get());
}

void GameStore::SetReturn(engine::Node* store, bool mainMenu, bool levelSelection, bool weaponShop) {
  GameStore* s = store ? store->GetComponent<GameStore>() : nullptr;
  if (!s) {
    engine::Log::Error("<color=red>GameStore:</color> no store panel with a GameStore to set the way back on");
    return;
  }
  // All three flags are written together, so none stays set from an earlier visit.
  s->mm = mainMenu;
  s->ls = levelSelection;
  s->ws = weaponShop;
}

void GameStore::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Back") {
    node().SetActive(false);
    // The first set flag wins, in the order mm, ls, ws; with none set the store hides and nothing
    // else opens.
    engine::Node* to = mm ? mainMenu.get() : ls ? levelSelection.get() : ws ? weaponSelection.get() : nullptr;
    if (to) to->SetActive(true);
  } else if (name == "GetReward") {
    AdsManager::ShowRewardedAd();
  }
}
