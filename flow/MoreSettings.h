#pragma once
// The second settings page: controls and view (see SettingRows), reached
// by "More" on the settings panel. Its buttons go by name: a setting row's
// button steps to the next choice, its slider writes the value; "Back"
// returns to the settings panel; a button named like one of `pages` hides
// this page and shows that one (the key bindings, and any page added
// later: it only needs a button of its name here).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class MoreSettings : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(MoreSettings)
 public:
  engine::Ref<engine::Node> gameSettings;
  std::vector<engine::Ref<engine::Node>> pages;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnClick(engine::Node* clicked);
  // Every row's widget shows its saved value.
  void ShowSaved();
  // After a setting changed elsewhere (the console): every page on screen
  // shows it. The pages read the store when shown and after their own
  // changes, not every frame.
  static void ShowSavedOnShownPages();

 private:
  void ShowRow(engine::Node& row);
};
