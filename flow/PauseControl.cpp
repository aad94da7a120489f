#include "flow/PauseControl.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/ModalPanel.h"
#include "flow/GamePause.h"

LONGSHOT_COMPONENT(PauseControl);

void PauseControl::Reflect(engine::FieldVisitor& v) { v.Field("pausePanel", pausePanel); }

void PauseControl::Update() {
  const auto* input = engine::TheEngine().Service<engine::InputSystem>();
  if (!input || !input->GetButtonDown("Pause")) return;
  engine::Node* panel = pausePanel.get();
  if (!panel) {
    engine::Log::Error("<color=red>PauseControl:</color> no pausePanel set");
    return;
  }
  // An ad on screen is closed by its own button, not by the pause key.
  if (auto* ads = engine::TheEngine().Service<engine::AdNetwork>();
      ads && ads->ViewState().kind != engine::AdViewState::Kind::None)
    return;
  if (panel->activeSelf()) {
    if (auto* pause = panel->GetComponent<GamePause>()) pause->Resume();
    return;
  }
  if (engine::ModalPanel::AnyShownBesides(scene(), panel)) return;
  GamePause::Open(*panel);
}
