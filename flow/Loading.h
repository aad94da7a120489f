#pragma once
// The loading panel: once shown it loads the mission scene, the next in
// build order. The chosen level is already in "LevelId". The load waits one
// frame so the panel is on screen while the mission scene is built.
#include "engine/core/Component.h"

class Loading : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Loading)
 public:
  void OnEnable() override;

 private:
  engine::Sequence LoadNext();
};
