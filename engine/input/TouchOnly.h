#pragma once
// Keeps its node only on touch platforms: on-screen controls have no place
// on a desktop with keyboard, mouse or game pad.
#include "engine/core/Component.h"

namespace engine {

class TouchOnly : public Component {
  LONGSHOT_COMPONENT_TYPE(TouchOnly)
 public:
  void Awake() override;
};

}  // namespace engine
