#pragma once
// The HUD read-outs the mission controller judges the mission by (their
// forms are contracts/HudText.h). GameUI is the HUD; the controller holds it
// as this, so the HUD can ask the controller for its level's target group
// without the two including each other.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

class MissionHud : public engine::Component {
 public:
  static const char* StaticTypeName() { return "MissionHud"; }

  engine::Ref<engine::Text> time;
  engine::Ref<engine::Text> healthText;
  engine::Ref<engine::Text> targets;
};
