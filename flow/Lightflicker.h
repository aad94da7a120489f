#pragma once
// Makes the light on its node flicker: its intensity follows 2D Perlin noise
// through the game's seconds, between the two bounds. Each light draws its
// own noise row at start, so two flickering lights do not pulse together.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Light;
}

class Lightflicker : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Lightflicker)
 public:
  float minFlickerIntensity = 0.5f;
  float maxFlickerIntensity = 2.5f;
  engine::Ref<engine::Light> mylight;
  float randomintensity = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // The intensity at noise value n (clamped to 0..1).
  float IntensityFor(float n) const;
};
