#pragma once
// The pause key (the "Pause" input: P, Escape, the pad's Start, a phone's
// back key) during a mission: it opens the pause panel exactly as the HUD's
// pause button does, and while the panel is open it closes it as "Resume"
// does. It does nothing while another panel covers play (the mission's
// result) or an ad is on screen. Sits on an object that stays active.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class PauseControl : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(PauseControl)
 public:
  engine::Ref<engine::Node> pausePanel;

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;
 private:
  bool adShownLastFrame_ = false;
  bool panelShownLastFrame_ = false;
};
