/*
 * Stops the mission clock around the pause panel and handles the panel's buttons. Open is static
 * and takes the panel's node, so a caller needs no GamePause reference. It sets timeScale to 0;
 * Resume and Restart set it back to 1, while Menu and Controls leave it at 0 for the screen that
 * follows. Clicks arrive as OnClick messages and are offered to the shared settings controls
 * before the panel's own names are tried.
 */
#include "flow/GamePause.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "flow/LevelManager.h"
#include "flow/ResultPanel.h"
#include "flow/SettingsControls.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(GamePause);

void GamePause::Reflect(engine::FieldVisitor& v) {
  controls.Reflect(v);
  v.Field("controlsPage", controlsPage);
}

void GamePause::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void GamePause::OnEnable() { SavedSettings(); }
void GamePause::SavedSettings() { controls.SavedSettings(); }

void GamePause::Open(engine::Node& panel) {
  // Once the mission is won or lost its panel is on the way: a pause would
  // stop the clock that panel waits on and cover the player's death.
  const engine::Node* manager = panel.scene().FindByName("LevelManager");
  // Without a LevelManager in the scene this is null, and the pause goes ahead.
  const auto* level = manager ? manager->GetComponent<LevelManager>() : nullptr;
  if (level && level->missionState() != LevelManager::MissionState::Playing) {
    engine::Log::Info("GamePause: the mission is over; not paused");
    return;
  }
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
  // True means the settings controls took the click, so the names below are skipped.
  if (controls.OnClick(name)) return;
  if (name == "Resume") {
    Resume();
  } else if (name == "Restart") {
    // Open left timeScale at 0, so it is put back to 1 before the mission is loaded again.
    engine::Time().timeScale = 1;
    engine::TheEngine().ReloadScene();
    AdsManager::ShowInterstitialAd();
  } else if (name == "Menu") {
    // The clock stays stopped until the main menu shows and starts it.
    engine::Log::Info("GamePause: back to the menu");
    ResultPanel::BackToMenu();
  } else if (name == "Controls" && controlsPage) {
    node().SetActive(false);
    controlsPage->SetActive(true);
    engine::Log::Info("GamePause: controls and view page");
  }
}
