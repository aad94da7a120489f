#pragma once
// The mission's pause panel. Every way of pausing opens it the same way
// (Open): the HUD's pause button, and the pause key (P, Escape, the pad's
// Start) through PauseControl; the clock stops and an interstitial is
// requested. Its buttons call OnClick with themselves and it switches on
// their names: "Resume" runs the clock again and hides the panel (the pause
// key does the same while it is open), "Restart" runs the clock and reloads
// the mission, "Controls" swaps the panel for the controls and view page
// (`controlsPage`, whose Back brings the panel back), the clock still
// stopped.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class GamePause : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GamePause)
 public:
  engine::Ref<engine::Node> controlsPage;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnClick(engine::Node* clicked);

  // Stops the clock, shows the panel and requests an interstitial.
  static void Open(engine::Node& panel);
  void Resume();
};
