/*
 * Start picks a noise row once; each Update samples that row at the current game time and writes
 * the scaled result to the light.
 */
#include "flow/Lightflicker.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/render/Light.h"

LONGSHOT_COMPONENT(Lightflicker);

void Lightflicker::Reflect(engine::FieldVisitor& v) {
  v.Field("minFlickerIntensity", minFlickerIntensity);
  v.Field("maxFlickerIntensity", maxFlickerIntensity);
  v.Field("mylight", mylight);
  v.Field("randomintensity", randomintensity);
}

void Lightflicker::Start() { randomintensity = engine::WorldRandom().Range(0.0f, 6.0f); }

float Lightflicker::IntensityFor(float n) const {
  // With the default bounds, n = 0.25 gives 0.5 + 2.0 * 0.25 = 1.0, and n = 1.2 is held at 2.5.
  return minFlickerIntensity + (maxFlickerIntensity - minFlickerIntensity) * std::clamp(n, 0.0f, 1.0f);
}

void Lightflicker::Update() {
  mylight.Reset(node().GetComponent<engine::Light>());
  if (!mylight) return;
  mylight->intensity = IntensityFor(engine::Random::PerlinNoise(randomintensity, float(engine::Time().time)));
}
