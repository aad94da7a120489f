#pragma once
// The settings panel of the menu: music and sound on/off pairs and the look
// sensitivity slider (see SettingsControls); "Back" returns to the main menu,
// "More" opens the second page (MoreSettings).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Node;
class Slider;
class Text;
}  // namespace engine
struct SettingsControls;

class GameSettings : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GameSettings)
 public:
  engine::Ref<engine::Node> mainMenu;
  engine::Ref<engine::Button> musicOn;
  engine::Ref<engine::Button> musicOff;
  engine::Ref<engine::Button> soundOn;
  engine::Ref<engine::Button> soundOff;
  engine::Ref<engine::Slider> sliderImage;
  engine::Ref<engine::Text> sliderText;
  engine::Ref<engine::Node> moreSettings;  // the second page, behind "More"

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void SavedSettings();
  void OnClick(engine::Node* clicked);

 private:
  SettingsControls Controls() const;
};
