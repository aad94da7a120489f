#pragma once
// The scene's one pool of pre-made objects: every shell, decal, projectile
// and temporary sound emitter comes from here, made when the scene starts,
// so nothing is created or destroyed while shooting. Each registry entry is
// a template (a prefab file) and a size; copies are handed out in strict
// ring order, also while still in use (the oldest is taken over), and go
// back inactive under the pool object. Entry 0 is the temporary sound
// emitter (a TempAudioTimer).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class AudioSource;
}  // namespace engine

struct MultiDimensionalPool {
  std::string prefab;  // content path of the template, e.g. "prefabs/weapons/Decal_Dirt.json"
  int poolSize = 0;
  int nextActive = 0;
  bool ignorePlayerCollision = false;
  std::vector<engine::Ref<engine::Node>> pooledObjs;

  void Reflect(engine::FieldVisitor& v);
};

class ZelObjectPool : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(ZelObjectPool)
 public:
  static ZelObjectPool* instance;

  engine::Ref<engine::Collider> FPSWalkerCapsule;
  std::vector<MultiDimensionalPool> objRegistry;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // nullptr (with one log line per entry) for an entry outside the
  // registry or one that holds no copies.
  engine::Node* SpawnPooledObj(int objRegIndex, const engine::Vec3& position, const engine::Quat& rotation);
  engine::Node* RecyclePooledObj(int objRegIndex, engine::Node* obj);
  // A positional one-shot on a pooled emitter (entry 0).
  engine::AudioSource* PlayClipAt(const std::string& clip, const engine::Vec3& pos, float vol, float blend,
                                  float pitch, float minDist, float maxDist);

  // Copies made at start, all entries together; never changes after.
  int totalObjects() const { return totalObjects_; }
  int ActiveCount(int objRegIndex) const;
  bool filled() const { return filled_; }

 private:
  void Fill(int index, MultiDimensionalPool& entry);
  bool CheckIndex(int index);

  int totalObjects_ = 0;
  bool filled_ = false;
  std::vector<int> reported_;  // bad entry numbers already reported
  std::vector<engine::Collider*> collidersScratch_;  // reused by SpawnPooledObj
};
