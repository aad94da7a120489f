/*
 * Registers the text widget and lists its fields for reflection.
 */
#include "engine/ui/Text.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(Text);

void Text::Reflect(FieldVisitor& v) {
  v.Field("text", text);
  v.Field("fontSize", fontSize);
  v.Field("color", color);
  // These names follow the order of TextAlign's enumerators, so a change to one list needs the
  // same change in the other.
  static const std::vector<const char*> aligns{"UpperLeft",  "UpperCenter",  "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft",  "LowerCenter",  "LowerRight"};
  v.Enum("alignment", alignment, aligns);
  v.Field("bold", bold);
  v.Field("wrap", wrap);
  v.Field("lineSpacing", lineSpacing);
  v.Field("raycastTarget", raycastTarget);
  v.Field("shadow", shadow);
  v.Field("shadowColor", shadowColor);
}

}  // namespace engine
