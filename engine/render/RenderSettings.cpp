/*
 * Exposes the scene look's fields by name to a visitor, and keeps the component in the render
 * registry's settings list while it is enabled, which is where the frame builder finds it.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(RenderSettings);

void RenderSettings::Reflect(FieldVisitor& v) {
  v.Field("fog", fog);
  v.Field("fogColor", fogColor);
  // Same order as FogMode's enumerators: Linear is 0, Exponential 1 and ExponentialSquared 2.
  static const std::vector<const char*> modes{"Linear", "Exponential", "ExponentialSquared"};
  v.Enum("fogMode", fogMode, modes);
  v.Field("fogDensity", fogDensity);
  v.Field("fogStartDistance", fogStartDistance);
  v.Field("fogEndDistance", fogEndDistance);
  v.Field("ambientSkyColor", ambientSkyColor);
  v.Field("ambientGroundColor", ambientGroundColor);
  v.Field("skyTopColor", skyTopColor);
  v.Field("skyHorizonColor", skyHorizonColor);
  v.Field("cloudCover", cloudCover);
  v.Field("shadows", shadows);
  v.Field("shadowLayers", shadowLayers);
}

void RenderSettings::OnEnable() { RenderRegistry::Get().settings.Add(this); }
void RenderSettings::OnDisable() { RenderRegistry::Get().settings.Remove(this); }

}  // namespace engine
