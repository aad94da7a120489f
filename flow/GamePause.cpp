#include "flow/GamePause.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(GamePause);

void GamePause::Reflect(engine::FieldVisitor& v) { v.Field("controlsPage", controlsPage); }

void GamePause::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void GamePause::Open(engine::Node& panel) {
  engine::Time().timeScale = 0;
  panel.SetActive(true);
  engine::Log::Info("GamePause: paused");
  AdsManager::ShowInterstitialAd();
}

void GamePause::Resume() {
  engine::Time().timeScale = 1;
  node().SetActive(false);
  engine::Log::Info("GamePause: resumed");
}

void GamePause::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Resume") {
    Resume();
  } else if (name == "Restart") {
    engine::Time().timeScale = 1;
    engine::TheEngine().ReloadScene();
    AdsManager::ShowInterstitialAd();
  } else if (name == "Controls" && controlsPage) {
    node().SetActive(false);
    controlsPage->SetActive(true);
    engine::Log::Info("GamePause: controls and view page");
  }
}
