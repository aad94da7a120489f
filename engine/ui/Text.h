#pragma once
// A text widget. `text` may carry <color=...>, <b>, <i> and <size=..>
// markup (Markup.h); the game also reads some texts back as data (the HUD's
// countdown, health and targets). Lines wrap at word boundaries to the
// widget's width unless `wrap` is off, and may overflow it vertically.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Component {
  LONGSHOT_COMPONENT_TYPE(Text)
 public:
  std::string text;
  int fontSize = 24;  // reference pixels
  Color color{1, 1, 1, 1};
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;
  bool wrap = true;
  float lineSpacing = 1;
  // Texts are labels: they let pointers through to what lies beneath unless
  // asked to catch them.
  bool raycastTarget = false;
  // A one-pixel dark shadow keeps HUD read-outs legible over bright scenes.
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};

  void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
