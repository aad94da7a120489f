#pragma once
// A text widget. `text` may carry <color=...> markup; the game also reads
// some texts back as data (the HUD's countdown, health and targets).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
  LONGSHOT_COMPONENT_TYPE(Text)
 public:
  std::string text;
  int fontSize = 24;
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;

  void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
