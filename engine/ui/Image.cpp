/*
 * Exposes the image's settings to field visitors, with the fill method given by name.
 */
#include "engine/ui/Image.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(Image);

void Image::Reflect(FieldVisitor& v) {
  v.Field("sprite", sprite);
  v.Field("color", color);
  // The names must stay in the order of FillMethod's values, so that Radial360 is at index 3.
  static const std::vector<const char*> methods{"None", "Horizontal", "Vertical", "Radial360"};
  v.Enum("fillMethod", fillMethod, methods);
  v.Field("fillAmount", fillAmount);
  v.Field("raycastTarget", raycastTarget);
  v.Field("fillOrigin", fillOrigin);
  v.Field("fillClockwise", fillClockwise);
  v.Field("preserveAspect", preserveAspect);
}

}  // namespace engine
