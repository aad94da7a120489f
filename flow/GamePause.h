#pragma once
// The mission's pause panel. Every way of pausing opens it the same way
// (Open): the HUD's pause button, and the pause key (P, Escape, the pad's
// Start) through PauseControl; the clock stops and an interstitial is
// requested. Once the mission is won or lost nothing pauses it. Its buttons call OnClick with themselves and it switches on
// their names: "Resume" runs the clock again and hides the panel (the pause
// key does the same while it is open), "Restart" runs the clock and reloads
// the mission, "Menu" goes back to the menu scene (whose main menu starts
// the clock again), "Controls" swaps the panel for the controls and view
// page (`controlsPage`, whose Back brings the panel back), the clock still
// stopped. Music, sound and look speed are the settings panel's controls
// (SettingsControls), shown from the saved values whenever the panel shows.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include "flow/SettingsControls.h"

namespace engine {
class Node;
}

class GamePause : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GamePause)
 public:
  SettingsControls controls;  // music, sound and look speed
  engine::Ref<engine::Node> controlsPage;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void SavedSettings();
  void OnClick(engine::Node* clicked);

  // Stops the clock, shows the panel and requests an interstitial.
  static void Open(engine::Node& panel);
  void Resume();
};
