/*
 * Makes the fade a component with three reflected fields, and keeps it in the render registry's
 * list from enable to disable.
 */
#include "engine/render/ScreenFade.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(ScreenFade);

void ScreenFade::Reflect(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("overUI", overUI);
  v.Field("sortingOrder", sortingOrder);
}

void ScreenFade::OnEnable() { RenderRegistry::Get().fades.Add(this); }
void ScreenFade::OnDisable() { RenderRegistry::Get().fades.Remove(this); }

}  // namespace engine
