#pragma once
// The menu's way into the controls' edit mode: the edit mode lives with
// the controls in the mission scene, so showing this (a settings page's
// "Touch layout" button opens it like a page) loads the mission scene with
// the editor asked to open at once; its Done or Cancel come back to the menu.
#include "engine/core/Component.h"

class TouchLayoutLauncher : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(TouchLayoutLauncher)
 public:
  void OnEnable() override;
  void Update() override;

 private:
  bool pending_ = false;
};
