#pragma once
// A light. A directional light (the sun) shines along its node's forward;
// point lights fall off to nothing at `range`; spot lights also narrow to a
// cone of `spotAngle` degrees around their forward. The renderer uses the
// brightest directional light and up to eight of the nearest others. A
// scene with no directional light at all gets a default sun.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
  LONGSHOT_COMPONENT_TYPE(Light)
 public:
  LightType type = LightType::Directional;
  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
