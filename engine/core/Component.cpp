/*
 * Gives a component its link to the scene: sequences, timers, enable changes and destruction are
 * passed on through the owning node, with the component itself named as owner where work is
 * started. Message handlers are kept in the component's own table. SetEnabled, isActiveAndEnabled
 * and Destroy tolerate having no node; the other calls that go through the node need one.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

Component::~Component() = default;

Scene& Component::scene() const { return node_->scene(); }

void Component::SetEnabled(bool enabled) {
  // Setting the same value again does not notify the scene. The flag changes before the call, so
  // the scene sees the new state.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (node_) node_->scene().OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

SequenceHandle Component::StartSequence(Sequence sequence) {
  return node_->scene().StartSequence(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) { node_->scene().StopSequence(handle); }

void Component::StopAllSequences() { node_->scene().StopSequencesOf(this); }

TimerHandle Component::InvokeRepeating(std::function<void()> fn, float delay, float interval) {
  return node_->scene().AddTimer(this, std::move(fn), delay, interval, true);
}

TimerHandle Component::Invoke(std::function<void()> fn, float delay) {
  return node_->scene().AddTimer(this, std::move(fn), delay, 0, false);
}

void Component::CancelInvoke(TimerHandle handle) { node_->scene().CancelTimer(handle); }

void Component::OnMessage(std::string name, MessageHandler handler) {
  // Registering a name again replaces its handler.
  messages_[std::move(name)] = std::make_shared<const MessageHandler>(std::move(handler));
}

// True means a handler was found and called, not that it did anything with the message.
bool Component::ReceiveMessage(std::string_view name, const MessageArg& arg) {
  auto it = messages_.find(name);
  if (it == messages_.end()) return false;
  // Kept alive for the call: the handler may re-register itself.
  std::shared_ptr<const MessageHandler> h = it->second;
  (*h)(arg);
  return true;
}

bool Component::HandlesMessage(std::string_view name) const { return messages_.find(name) != messages_.end(); }

void Component::Destroy() {
  // This asks the scene to destroy the component; without a node it does nothing.
  if (node_) node_->scene().RequestDestroy(this);
}

}  // namespace engine
