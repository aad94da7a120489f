/*
 * Lends out copies of prefabs that are made once at Start, so that effects and sounds need no new
 * objects during play. Each registry entry has its own list of copies; callers name an entry by
 * its index, take a copy with SpawnPooledObj and return it with RecyclePooledObj under the same
 * index. Other code reaches the pool through the static instance, which is set in Awake and has to
 * be tested for null. Spawning works only after Start has filled the entries.
 */
#include "weapons/ZelObjectPool.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "weapons/PoolRing.h"
#include "weapons/TempAudioTimer.h"

LONGSHOT_COMPONENT(ZelObjectPool);

ZelObjectPool* ZelObjectPool::instance = nullptr;

namespace {
const char* kTag = "<color=red>ZelObjectPool:</color> ";
}  // namespace

void MultiDimensionalPool::Reflect(engine::FieldVisitor& v) {
  v.Field("prefab", prefab);
  v.Field("poolSize", poolSize);
  v.Field("nextActive", nextActive);
  v.Field("ignorePlayerCollision", ignorePlayerCollision);
  v.Field("pooledObjs", pooledObjs);
}

void ZelObjectPool::Reflect(engine::FieldVisitor& v) {
  v.Field("objRegistry", objRegistry);
}

void ZelObjectPool::Awake() { instance = this; }

void ZelObjectPool::OnDestroy() {
  // If another pool has taken over in the meantime, its pointer must survive the end of this one.
  if (instance == this) instance = nullptr;
}

void ZelObjectPool::Start() {
  poolring::Stock(node());
  reported_.clear();
  // Without a tagged player the capsule stays unset, and SpawnPooledObj then skips the collision
  // exemption.
  if (engine::Node* player = node().scene().FindWithTag("Player"))
    FPSWalkerCapsule = player->GetComponent<engine::CapsuleCollider>();
  for (size_t i = 0; i < objRegistry.size(); ++i) Fill(int(i), objRegistry[i]);
  filled_ = true;
}

void ZelObjectPool::Fill(int index, MultiDimensionalPool& entry) {
  entry.pooledObjs.clear();
  entry.nextActive = 0;
  // An entry without a prefab stays in place, empty, so the indices of the others do not shift.
  if (entry.prefab.empty()) return;
  for (int k = 0; k < entry.poolSize; ++k) {
    std::string error;
    engine::Node* copy = poolring::AddCopy(node(), entry.prefab, entry.pooledObjs, error);
    if (!copy) {
      engine::Log::Error(std::string(kTag) + node().Path() + ": objRegistry." + std::to_string(index) +
                         ".prefab: " + error);
      // The first failure ends this entry only. Copies made before it stay usable, and Start goes
      // on to the next entry.
      return;
    }
    copy->SetPositionAndRotation(node().position(), node().rotation());
    ++totalObjects_;
  }
}

// True only for an index inside the registry whose entry holds at least one copy, which is what
// SpawnPooledObj relies on before it indexes the list.
bool ZelObjectPool::CheckIndex(int index) {
  const bool inside = index >= 0 && index < int(objRegistry.size());
  if (inside && !objRegistry[index].pooledObjs.empty()) return true;
  // One line per bad entry number, however often the scene asks for it.
  for (int r : reported_)
    if (r == index) return false;
  reported_.push_back(index);
  engine::Log::Error(std::string(kTag) + node().Path() + ": pool entry " + std::to_string(index) +
                     (inside ? " holds no copies" : " is outside objRegistry"));
  return false;
}

engine::Node* ZelObjectPool::SpawnPooledObj(int objRegIndex, const engine::Vec3& position,
                                            const engine::Quat& rotation) {
  if (!CheckIndex(objRegIndex)) return nullptr;
  MultiDimensionalPool& entry = objRegistry[objRegIndex];
  engine::Node* obj = poolring::TakeNext(node(), entry.pooledObjs, entry.nextActive, position, rotation);
  if (!obj) return nullptr;
  if (entry.ignorePlayerCollision && FPSWalkerCapsule) {
    collidersScratch_.clear();  // kept between spawns: nothing allocated per shot
    // Inactive colliders are included, so a part of the copy that is switched on later ignores the
    // player as well.
    obj->GetComponentsInChildren(collidersScratch_, true);
    for (engine::Collider* c : collidersScratch_) engine::Physics::IgnoreCollision(*c, *FPSWalkerCapsule);
  }
  return obj;
}

engine::Node* ZelObjectPool::RecyclePooledObj(int objRegIndex, engine::Node* obj) {
  if (!obj) return nullptr;
  if (objRegIndex < 0 || objRegIndex >= int(objRegistry.size())) {
    engine::Log::Error(std::string(kTag) + "recycle into pool entry " + std::to_string(objRegIndex) +
                       ", which is outside objRegistry");
    return nullptr;
  }
  // Ownership is checked by pointer against the named entry. A copy handed in under the wrong
  // index is logged and left as it is, not put back.
  bool mine = false;
  for (auto& r : objRegistry[objRegIndex].pooledObjs) mine = mine || r.get() == obj;
  if (!mine) {
    engine::Log::Error(std::string(kTag) + obj->Path() + " does not belong to pool entry " +
                       std::to_string(objRegIndex));
    return nullptr;
  }
  poolring::PutBack(node(), *obj);
  return obj;
}

// An index outside the registry counts as 0 and, unlike a spawn, logs nothing.
int ZelObjectPool::ActiveCount(int objRegIndex) const {
  if (objRegIndex < 0 || objRegIndex >= int(objRegistry.size())) return 0;
  return poolring::CountOut(objRegistry[objRegIndex].pooledObjs);
}

engine::AudioSource* ZelObjectPool::PlayClipAt(const std::string& clip, const engine::Vec3& pos, float vol,
                                               float blend, float pitch, float minDist, float maxDist) {
  // Entry 0 has to hold emitters with a TempAudioTimer; otherwise the caller gets null and no
  // sound plays. The quaternion is the identity, with w first.
  engine::Node* emitter = SpawnPooledObj(0, pos, engine::Quat(1, 0, 0, 0));
  if (!emitter) return nullptr;
  auto* timer = emitter->GetComponent<TempAudioTimer>();
  if (!timer) return nullptr;
  return timer->Play(clip, vol, blend, pitch, minDist, maxDist);
}
