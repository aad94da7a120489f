#include "flow/GamePause.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(GamePause);

void GamePause::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void GamePause::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Resume") {
    engine::Time().timeScale = 1;
    node().SetActive(false);
  } else if (name == "Restart") {
    engine::Time().timeScale = 1;
    engine::TheEngine().ReloadScene();
    AdsManager::ShowInterstitialAd();
  }
}
