#pragma once
// Shows whether a toggling on-screen control (sprint, zoom) is on: the
// child named "On" (a lit ring) is active while the touch flag is set, so
// a tap that turned sprint on is visible until the next tap turns it off.
#include <string>

#include "engine/core/Component.h"

class TouchToggle : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(TouchToggle)
 public:
  std::string flag;  // "sprint" or "zoom"

  void Reflect(engine::FieldVisitor& v) override;
  void LateUpdate() override;

 private:
  bool reported_ = false;
};
