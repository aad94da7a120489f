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
  // An ad on screen is closed by its own button or by the panels' cancel
  // key, which on a keyboard is the same Escape that means pause: the press
  // that closed an ad during this frame's input is not a pause as well.
  auto* ads = engine::TheEngine().Service<engine::AdNetwork>();
  const bool adNow = ads && ads->ViewState().kind != engine::AdViewState::Kind::None;
  const bool adWasShown = adShownLastFrame_;
  adShownLastFrame_ = adNow;
  engine::Node* panel = pausePanel.get();
  // The panel's own pages (controls and view) go back to it on the cancel
  // key, the same Escape: the press that brought the panel back this frame
  // does not also resume.
  const bool panelWasShown = panelShownLastFrame_;
  panelShownLastFrame_ = panel && panel->activeSelf();
  const auto* input = engine::TheEngine().Service<engine::InputSystem>();
  if (!input || !input->GetButtonDown("Pause")) return;
  if (adNow || (adWasShown && input->GetButtonDown("UI Cancel"))) return;
  if (!panel) {
    engine::Log::Error("<color=red>PauseControl:</color> no pausePanel set");
    return;
  }
  if (panel->activeSelf() && !panelWasShown && input->GetButtonDown("UI Cancel")) return;
  if (panel->activeSelf()) {
    if (auto* pause = panel->GetComponent<GamePause>()) pause->Resume();
    return;
  }
  if (engine::ModalPanel::AnyShownBesides(scene(), panel)) return;
  GamePause::Open(*panel);
}
