#pragma once
// An image widget: a picture by resource path ("Graphics/GamePlay/Tick"),
// a tint and a fill amount (0..1) for bars and radial fills.
//
// fillOrigin picks the edge a fill grows from: Horizontal 0 left, 1 right;
// Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left,
// sweeping clockwise unless fillClockwise is off.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Component {
  LONGSHOT_COMPONENT_TYPE(Image)
 public:
  std::string sprite;  // resource path; empty draws a plain rectangle
  Color color{1, 1, 1, 1};
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  bool raycastTarget = true;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;  // fit the picture inside the rectangle

  void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
