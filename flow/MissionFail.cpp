/*
 * Enabling the panel plays its sound if sound is on and starts the rate step shared through
 * ResultPanel. Clicks arrive as an "OnClick" message and are told apart by node name.
 */
#include "flow/MissionFail.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "contracts/PrefKeys.h"
#include "flow/ResultPanel.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(MissionFail);

void MissionFail::Reflect(engine::FieldVisitor& v) { v.Field("rateUs", rateUs); }

void MissionFail::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void MissionFail::OnEnable() {
  if (PrefKeys::SoundOn()) ResultPanel::PlayOwnSound(node(), "MissionFail");
  ShowRateUS();
}

void MissionFail::ShowRateUS() { StartSequence(ResultPanel::RateStep(rateUs.get(), kRateDelay)); }

void MissionFail::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Replay") {
    // The rate step may already have set the clock to 0, so it is restored before the reload.
    engine::Time().timeScale = 1;
    engine::TheEngine().ReloadScene();
    AdsManager::ShowInterstitialAd();
  } else if (name == "Menu") {
    ResultPanel::BackToMenu();
  }
}
