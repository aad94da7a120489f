/*
 * Gives each scene created after installation a system that, at the fixed step, has that scene's
 * interpolating mesh renderers capture their pose. Renderers of other loaded scenes share the
 * registry and are skipped.
 */
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

namespace {
// Records every renderer's pose after each physics step of its scene.
class RenderInterpolation : public SceneSystem {
 public:
  explicit RenderInterpolation(Scene& scene) : scene_(scene) {}
  void FixedStep(float) override {
    for (MeshRenderer* r : RenderRegistry::Get().meshRenderers.items())
      if (&r->scene() == &scene_ && r->interpolate) r->CapturePose();
  }

 private:
  Scene& scene_;
};
}  // namespace

void InstallRenderInterpolation() {
  static bool installed = false;
  // A second call stops here, so the factory is not registered twice and poses are captured once
  // per step.
  if (installed) return;
  installed = true;
  Engine::RegisterSceneSystem([](Scene& scene) { scene.AddSystem<RenderInterpolation>(scene); });
}

}  // namespace engine
