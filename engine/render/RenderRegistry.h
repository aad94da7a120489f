#pragma once
// The enabled render components of every loaded scene, so a frame does not
// walk the whole scene graph. Components join in OnEnable and leave in
// OnDisable (scenes disable everything when unloaded), so the lists never
// hold a destroyed component.
#include <algorithm>
#include <cstdint>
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
    if (std::find(items_.begin(), items_.end(), c) != items_.end()) return;
    items_.push_back(c);
    ++version_;
  }
  void Remove(T* c) { version_ += std::erase(items_, c); }
  const std::vector<T*>& items() const { return items_; }
  // Changes whenever a component joins or leaves, so what is built from the
  // list can be kept until then.
  uint64_t version() const { return version_; }

 private:
  std::vector<T*> items_;
  uint64_t version_ = 0;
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
