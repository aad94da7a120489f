#pragma once
// A loaded scene: its root nodes, the lists that drive component callbacks,
// the sequence runner and the per-scene systems (physics, navigation...).
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Sequence.h"

namespace engine {

struct Clock;

// A per-scene service stepped by the frame loop.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void FixedStep(float dt) {}     // after the components' FixedUpdate
  virtual void AfterUpdate(float dt) {}   // after Update and sequences, before LateUpdate
  virtual void AfterLateUpdate(float dt) {}
  virtual void OnSceneStarted() {}        // after the scene's first Awake/OnEnable pass
};

class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }

  // --- nodes ---
  Node* CreateNode(std::string name, Node* parent = nullptr);
  int rootCount() const { return int(roots_.size()); }
  Node* root(int i) const { return roots_[i].get(); }
  // "/A/B/#2" from the roots; "#N" at the start names root N.
  Node* Find(std::string_view path) const;
  // First node with this name anywhere, active or not.
  Node* FindByName(std::string_view name) const;
  Node* FindWithTag(std::string_view tag) const;

  // While false (during loading), activation does not run callbacks; the
  // loader then calls Begin() to awaken everything in file order.
  bool begun() const { return begun_; }
  void Begin();
  // Instantiating content into a running scene: callbacks wait until the
  // whole subtree has its fields, then it wakes as a freshly loaded scene would.
  void SuspendCallbacks() { begun_ = false; }
  void ResumeCallbacks(Node* loadedRoot);

  // --- frame phases, called by the engine loop ---
  void RunPendingStarts();
  void FixedUpdate(float dt);
  void Update();
  void RunSequences(const Clock& clock);
  void LateUpdate();
  void EndOfFrame();  // destroys what was marked, compacts lists
  void SendApplicationPause(bool paused);
  // How many components the given phase calls: the enabled ones on active
  // nodes whose class implements it (started or waiting to start).
  int componentsInPhase(Phase phase) const;

  // --- sequences and timers (used through Component) ---
  SequenceHandle StartSequence(Component* owner, Sequence seq);
  void StopSequence(SequenceHandle h);
  void StopSequencesOf(const Component* owner);
  TimerHandle AddTimer(Component* owner, std::function<void()> fn, float delay, float interval, bool repeat);
  void CancelTimer(TimerHandle h);
  size_t runningSequenceCount() const;

  // --- systems ---
  template <class T>
  T* GetSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T, class... Args>
  T* AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = s.get();
    systemOrder_.push_back(raw);
    systems_[std::type_index(typeid(T))] = std::move(s);
    return raw;
  }
  const std::vector<SceneSystem*>& systems() const { return systemOrder_; }

  // Used by the loader to call OnSceneStarted on systems after Begin.
  void NotifySystemsStarted();

  // --- called by Node/Component ---
  void OnComponentAttached(Component* c);
  void OnActivationChanged(Node* node);
  void OnComponentEnabledChanged(Component* c);
  void RequestDestroy(Node* node);
  void RequestDestroy(Component* c);
  void ActivateComponent(Component* c);    // Awake if needed, OnEnable, queue Start
  void DeactivateComponent(Component* c);  // OnDisable, stop its sequences

 private:
  friend class Node;
  struct SequenceEntry {
    uint64_t id;
    Component* owner;
    Sequence::Handle handle;
    bool stopRequested = false;
  };
  struct TimerEntry {
    uint64_t id;
    Component* owner;
    std::function<void()> fn;
    double next;
    float interval;
    bool repeat;
    bool cancelled = false;
  };
  void Call(Component* c, void (Component::*fn)(), const char* phase);
  template <void (Component::*Fn)()>
  void RunPhase(Phase phase, const char* name);
  void DestroyNodeNow(Node* node);
  void AwakenSubtree(Node* root);
  void DestroyComponentNow(Component* c);
  void Unlist(Component* c);
  void ResumeEntry(SequenceEntry& e, const Clock& clock);

  std::string name_;
  int buildIndex_;
  bool begun_ = false;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Component*> active_;        // enabled components on active nodes
  // The same components, per phase, only those whose class implements it;
  // all in activation order. Leavers leave a null until the end of frame.
  std::vector<Component*> phaseLists_[kPhaseCount];
  std::vector<Component*> pendingStart_;
  std::vector<Ref<Node>> destroyNodes_;
  std::vector<Ref<Component>> destroyComponents_;
  // Working lists kept between frames so that switching nodes on and off,
  // starting newcomers and destroying in steady play reuse their storage.
  // Activation changes nest (a callback may switch another node), hence one
  // list per depth; a deque keeps the outer ones in place as it grows.
  std::deque<std::vector<Node*>> activationScratch_;
  size_t activationDepth_ = 0;
  std::vector<Component*> startBatch_;
  std::vector<Ref<Component>> destroyComponentBatch_;
  std::vector<Ref<Node>> destroyNodeBatch_;
  bool activeDirty_ = false;
  std::vector<SequenceEntry> sequences_;
  std::vector<TimerEntry> timers_;
  uint64_t nextId_ = 1;
  uint64_t runningSequence_ = 0;
  bool runningStopped_ = false;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::vector<SceneSystem*> systemOrder_;
};

}  // namespace engine
