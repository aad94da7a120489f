#pragma once
// The panel that ends a lost mission: it plays its sound, offers the rate
// prompt 1.5 s later (while the player has not rated) and stops the clock.
// Its buttons work at once: "Replay" runs the clock and reloads the
// mission, "Menu" goes back to the menu scene.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class MissionFail : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(MissionFail)
 public:
  static constexpr float kRateDelay = 1.5f;

  engine::Ref<engine::Node> rateUs;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void ShowRateUS();
  void OnClick(engine::Node* clicked);
};
