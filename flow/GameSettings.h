#pragma once
// The settings panel of the menu: music and sound on/off pairs and the look
// sensitivity slider (see SettingsControls); "Back" returns to the main menu,
// "More" opens the second page (MoreSettings).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "flow/SettingsControls.h"

namespace engine {
class Node;
}

class GameSettings : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GameSettings)
 public:
  engine::Ref<engine::Node> mainMenu;
  SettingsControls controls;  // music, sound and look speed
  engine::Ref<engine::Node> moreSettings;  // the second page, behind "More"

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void SavedSettings();
  void OnClick(engine::Node* clicked);
};
