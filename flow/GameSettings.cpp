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
  v.Field("musicOn", musicOn);
  v.Field("musicOff", musicOff);
  v.Field("soundOn", soundOn);
  v.Field("soundOff", soundOff);
  v.Field("sliderImage", sliderImage);
  v.Field("sliderText", sliderText);
  v.Field("moreSettings", moreSettings);
}

void GameSettings::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

SettingsControls GameSettings::Controls() const {
  return {musicOn.get(), musicOff.get(), soundOn.get(), soundOff.get(), sliderImage.get(), sliderText.get()};
}

void GameSettings::OnEnable() { SavedSettings(); }
void GameSettings::SavedSettings() { Controls().SavedSettings(); }

void GameSettings::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (Controls().OnClick(name)) return;
  if (name == "Back" || name == "More") {
    node().SetActive(false);
    engine::Node* to = name == "Back" ? mainMenu.get() : moreSettings.get();
    if (to) to->SetActive(true);
  }
}
