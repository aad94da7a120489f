#pragma once
// A full-screen colour over the picture: level-load fades and flashes that
// are not part of a HUD canvas. `color.a` is the strength; 0 draws nothing.
// With overUI off it sits between the 3D scene and the UI. (The pain flash
// of the HUD is an Image on its canvas, tinted by the game.)
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ScreenFade : public Component {
  LONGSHOT_COMPONENT_TYPE(ScreenFade)
 public:
  Color color{0, 0, 0, 0};
  bool overUI = true;
  int sortingOrder = 0;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
