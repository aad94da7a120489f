#pragma once
// The rate prompt the result panels open. "Rate" sends the player to this
// game's store page and ends the prompts for good ("RateUs" = 1, which
// survives restarts); "Later" only hides it, so it comes back after a later
// mission. The result panel that opened it has already stopped the clock.
#include "engine/core/Component.h"

namespace engine {
class Node;
}

class RateUS : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(RateUS)
 public:
  void Awake() override;
  void OnClick(engine::Node* clicked);
};
