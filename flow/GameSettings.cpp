/*
 * Passes clicks on the settings panel to the shared controls first and handles only the page
 * changes itself. OnEnable refreshes the controls each time the panel becomes active, so a setting
 * changed on another panel shows here too.
 */
#include "flow/GameSettings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "flow/SettingsControls.h"

LONGSHOT_COMPONENT(GameSettings);

void GameSettings::Reflect(engine::FieldVisitor& v) {
  v.Field("mainMenu", mainMenu);
  controls.Reflect(v);
  v.Field("moreSettings", moreSettings);
}

void GameSettings::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void GameSettings::OnEnable() { SavedSettings(); }
void GameSettings::SavedSettings() { controls.SavedSettings(); }

void GameSettings::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (controls.OnClick(name)) return;
  if (name == "Back" || name == "More") {
    node().SetActive(false);
    // Only "Back" and "More" get this far, so any name but "Back" means the second page.
    engine::Node* to = name == "Back" ? mainMenu.get() : moreSettings.get();
    if (to) to->SetActive(true);
  }
}
