#pragma once
// Behaviour attached to a Node. The scene calls the lifecycle in the order a
// game engine gives it: Awake once when the node is first active, OnEnable on
// every activation, Start before the first Update, then Update / FixedUpdate /
// LateUpdate while the node is active and the component enabled, OnDisable on
// deactivation and OnDestroy last. Inactive nodes receive no callbacks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/core/Message.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine {

class Node;
class Scene;
class Collider;
struct Collision;

// The per-frame callbacks a component class may implement. The scene keeps
// one list per phase and calls only the components whose class overrides
// that phase's method, so the empty base methods cost nothing.
enum class Phase : uint8_t { FixedUpdate, Update, LateUpdate };
constexpr int kPhaseCount = 3;
using PhaseMask = uint8_t;
constexpr PhaseMask PhaseBit(Phase p) { return PhaseMask(1u << unsigned(p)); }
constexpr PhaseMask kAllPhases = PhaseMask((1u << kPhaseCount) - 1);

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Node& node() const { return *node_; }
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Content-facing type name ("LevelManager").
  virtual const char* TypeName() const = 0;
  // What a reference field typed as any component names in messages.
  static const char* StaticTypeName() { return "Component"; }
  // Designer-set fields; the base lists "enabled".
  virtual void Reflect(FieldVisitor& v) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& c) {}
  virtual void OnCollisionStay(const Collision& c) {}
  virtual void OnCollisionExit(const Collision& c) {}
  virtual void OnApplicationPause(bool paused) {}

  // The phases the scene calls this component in: those its class overrides
  // when it was made by Node::AddComponent<T> or from a scene file, every
  // phase otherwise (a component handed over already built).
  PhaseMask phases() const { return phases_; }

  // Timed sequences run on behalf of this component; they end when its node
  // is deactivated or destroyed (or when stopped).
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();
  // Calls fn after `delay` game seconds, then every `interval` seconds.
  TimerHandle InvokeRepeating(std::function<void()> fn, float delay, float interval);
  TimerHandle Invoke(std::function<void()> fn, float delay);
  void CancelInvoke(TimerHandle handle);

  // Messages sent by name to this component's node reach the handlers
  // registered here.
  using MessageHandler = std::function<void(const MessageArg&)>;
  void OnMessage(std::string name, MessageHandler handler);
  bool ReceiveMessage(std::string_view name, const MessageArg& arg);
  bool HandlesMessage(std::string_view name) const;

  // Destroys this component at the end of the frame.
  void Destroy();

 private:
  friend class Node;
  friend class Scene;
  template <class T>
  friend std::unique_ptr<T> MakeComponent();
  Node* node_ = nullptr;
  PhaseMask phases_ = kAllPhases;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyRequested_ = false;
  int activeIndex_ = -1;         // slot in the scene's active list
  int phaseIndex_[kPhaseCount] = {-1, -1, -1};  // slots in the per-phase lists
  // Looked up by string_view without building a string, and held by shared
  // pointer so a call needs no copy of the handler (which may re-register
  // itself while it runs): sending a message allocates nothing.
  struct MessageNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::shared_ptr<const MessageHandler>, MessageNameHash, std::equal_to<>> messages_;
};

// Whether T, or a class between Component and T, declares the method: then
// `&T::name` names that class's member rather than Component's. A member
// that cannot be named from here (private, or overloaded) is T's own.
#define LONGSHOT_DECLARES_PHASE(T, name)                                          \
  [] {                                                                            \
    if constexpr (requires { &T::name; })                                         \
      return !std::is_same_v<decltype(&T::name), void (::engine::Component::*)()>; \
    else                                                                          \
      return true;                                                                \
  }()

template <class T>
constexpr PhaseMask PhasesOf() {
  static_assert(std::is_base_of_v<Component, T>);
  PhaseMask m = 0;
  if (LONGSHOT_DECLARES_PHASE(T, FixedUpdate)) m |= PhaseBit(Phase::FixedUpdate);
  if (LONGSHOT_DECLARES_PHASE(T, Update)) m |= PhaseBit(Phase::Update);
  if (LONGSHOT_DECLARES_PHASE(T, LateUpdate)) m |= PhaseBit(Phase::LateUpdate);
  return m;
}

// Builds a component that knows which phases its class implements.
template <class T>
std::unique_ptr<T> MakeComponent() {
  auto c = std::make_unique<T>();
  c->phases_ = PhasesOf<T>();
  return c;
}

// Declares the content-facing type name inside a component class.
#define LONGSHOT_COMPONENT_TYPE(Type)                                 \
 public:                                                              \
  static const char* StaticTypeName() { return #Type; }               \
  const char* TypeName() const override { return StaticTypeName(); } \
                                                                      \
 private:

}  // namespace engine
