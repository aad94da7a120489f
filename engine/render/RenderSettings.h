#pragma once
// Scene-wide look: fog, ambient light and the sky gradient cameras clear to.
// One per scene (the first enabled one counts); without one the defaults
// below apply.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings : public Component {
  LONGSHOT_COMPONENT_TYPE(RenderSettings)
 public:
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  // Hemisphere ambient: surfaces facing up get the sky colour, facing down
  // the ground colour.
  Color ambientSkyColor{0.58f, 0.64f, 0.72f, 1};
  Color ambientGroundColor{0.34f, 0.31f, 0.27f, 1};
  Color skyTopColor{0.24f, 0.42f, 0.70f, 1};
  Color skyHorizonColor{0.72f, 0.80f, 0.88f, 1};
  float cloudCover = 0.45f;  // 0 clear .. 1 overcast
  // The sun's shadow of static geometry on these layers (world and props by
  // default; players, soldiers and effects move and get no kept shadow).
  bool shadows = true;
  LayerMask shadowLayers{0x3u};

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
