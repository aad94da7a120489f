#pragma once
// Keeps the player near the world origin, where single-precision positions
// are finest: once the player is more than `threshold` metres from the
// origin horizontally, every root object (but the fade overlay) and every
// live particle shifts back by that offset. The camera reads
// worldRecenterTime to follow the jump without smoothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class WorldRecenter : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(WorldRecenter)
 public:
  float threshold = 700;
  bool refreshTerrain = true;
  float worldRecenterTime = -10;
  int numParticlesAlive = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void LateUpdate() override;
};
