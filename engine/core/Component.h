#pragma once
// Behaviour attached to a Node. The scene calls the lifecycle in the order a
// game engine gives it: Awake once when the node is first active, OnEnable on
// every activation, Start before the first Update, then Update / FixedUpdate /
// LateUpdate while the node is active and the component enabled, OnDisable on
// deactivation and OnDestroy last. Inactive nodes receive no callbacks.
#include <functional>
#include <string>
#include <string_view>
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

  // Which optional callbacks this class uses; the scene skips the others.
  // Overriders of Update/FixedUpdate/LateUpdate need not touch this: the
  // scene detects them. Kept for cheap per-frame iteration.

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
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyRequested_ = false;
  int activeIndex_ = -1;         // slot in the scene's active list
  std::unordered_map<std::string, MessageHandler> messages_;
};

// Declares the content-facing type name inside a component class.
#define LONGSHOT_COMPONENT_TYPE(Type)                                 \
 public:                                                              \
  static const char* StaticTypeName() { return #Type; }               \
  const char* TypeName() const override { return StaticTypeName(); } \
                                                                      \
 private:

}  // namespace engine
