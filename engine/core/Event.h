#pragma once
// An event list bound in content: each entry names a target node, optionally
// the component type on it, a method (message) name and an argument.
// Invoking calls each entry in order; "onDie" of a soldier is one of these.
#include <string>
#include <vector>

#include "engine/core/Message.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

struct EventEntry {
  Ref<Node> target;
  std::string component;  // empty: every component on the node that answers
  std::string method;
  MessageArg arg;
  bool argIsSender = false;  // pass the invoking node as the argument
};

class EventList {
 public:
  void Add(EventEntry e) { entries_.push_back(std::move(e)); }
  void Clear() { entries_.clear(); }
  const std::vector<EventEntry>& entries() const { return entries_; }
  std::vector<EventEntry>& entries() { return entries_; }
  size_t size() const { return entries_.size(); }
  // `sender` is the node raising the event (for argIsSender entries).
  void Invoke(Node* sender = nullptr) const;
  void Invoke(Node* sender, const MessageArg& dynamicArg) const;

 private:
  std::vector<EventEntry> entries_;
};

}  // namespace engine
