/*
 * Sends an event's entries as messages, in list order. Both Invoke forms pick an argument per
 * entry and pass it to Deliver, which addresses the whole node or one named component. An entry
 * nobody answers does not stop the ones after it.
 */
#include "engine/core/Event.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {
void Deliver(const EventEntry& e, const MessageArg& arg) {
  Node* target = e.target.get();
  if (!target) return;  // a destroyed target drops out, as a missing listener would
  if (e.component.empty()) {
    // An unanswered message is logged only if the node is active in the hierarchy; an inactive one
    // is passed over silently.
    if (!target->SendMessage(e.method, arg) && target->activeInHierarchy())
      Log::Warning("<color=orange>Event:</color> nothing on " + target->Path() + " answers \"" + e.method + "\"");
    return;
  }
  Component* c = target->GetComponentByTypeName(e.component);
  if (!c) {
    Log::Warning("<color=orange>Event:</color> no " + e.component + " on " + target->Path());
    return;
  }
  if (!c->ReceiveMessage(e.method, arg))
    Log::Warning("<color=orange>Event:</color> " + e.component + " has no method \"" + e.method + "\"");
}
}  // namespace

void EventList::Invoke(Node* sender) const {
  // Copy: a listener may change the list.
  const std::vector<EventEntry> copy = entries_;
  for (const auto& e : copy) Deliver(e, e.argIsSender ? MessageArg(sender) : e.arg);
}

void EventList::Invoke(Node* sender, const MessageArg& dynamicArg) const {
  const std::vector<EventEntry> copy = entries_;
  for (const auto& e : copy) {
    // With dynamicArg 5, an entry with no argument sends 5, one holding 3 still sends 3.
    const bool useDynamic = std::holds_alternative<std::monostate>(e.arg) && !e.argIsSender;
    Deliver(e, e.argIsSender ? MessageArg(sender) : useDynamic ? dynamicArg : e.arg);
  }
}

}  // namespace engine
