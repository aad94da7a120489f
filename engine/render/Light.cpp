#include "engine/render/Light.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(Light);

void Light::Reflect(FieldVisitor& v) {
  static const std::vector<const char*> types{"Directional", "Point", "Spot"};
  // "type" names the component in scene files, so the light's kind is "lightType".
  v.Enum("lightType", type, types);
  v.Field("color", color);
  v.Field("intensity", intensity);
  v.Field("range", range);
  v.Field("spotAngle", spotAngle);
}

void Light::OnEnable() { RenderRegistry::Get().lights.Add(this); }
void Light::OnDisable() { RenderRegistry::Get().lights.Remove(this); }

}  // namespace engine
