#pragma once
// The enabled render components of every loaded scene, so a frame does not
// walk the whole scene graph. Components join in OnEnable and leave in
// OnDisable (scenes disable everything when unloaded), so the lists never
// hold a destroyed component.
#include <algorithm>
#include <vector>

namespace engine {

class Camera;
class MeshRenderer;
class Light;
class RenderSettings;
class ScreenFade;
class ParticleEmitter;
class Decal;
class SkinnedMeshRenderer;

template <class T>
class ComponentList {
 public:
  void Add(T* c) {
    if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
  }
  void Remove(T* c) { std::erase(items_, c); }
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
};

struct RenderRegistry {
  ComponentList<Camera> cameras;
  ComponentList<MeshRenderer> meshRenderers;
  ComponentList<Light> lights;
  ComponentList<RenderSettings> settings;
  ComponentList<ScreenFade> fades;
  ComponentList<ParticleEmitter> emitters;
  ComponentList<Decal> decals;
  ComponentList<SkinnedMeshRenderer> skinnedRenderers;

  static RenderRegistry& Get();
};

}  // namespace engine
