/*
 * Points typed slots at a component's fields by name: BindFields clears the slots, sends a Binder
 * through the target's Reflect, then reports the names that stayed unbound. The pointers lead into
 * the target itself, so a view must be bound again when its target changes or goes away.
 */
#include "player/ComponentFields.h"

#include <cstring>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace {

class Binder : public engine::FieldVisitor {
 public:
  explicit Binder(std::initializer_list<FieldBinding> bindings) : bindings_(bindings) {}

  void Visit(const char* name, engine::FieldRef field) override {
    for (const FieldBinding& b : bindings_) {
      if (b.name != name) continue;
      std::visit([&](auto* slot) { Assign(slot, field); }, b.slot);
    }
  }

 private:
  template <class T>
  static void Assign(BoundField<T>* slot, engine::FieldRef& field) {
    if (auto p = std::get_if<T*>(&field)) slot->ptr = *p;
    // Enums arrive as an EnumSlot rather than an int pointer, so int slots get this second try.
    if constexpr (std::is_same_v<T, int>) {
      if (auto e = std::get_if<engine::EnumSlot>(&field)) slot->ptr = e->value;
    }
  }

  // Refers to the caller's array without owning it, so a Binder must not outlive the BindFields
  // call.
  std::initializer_list<FieldBinding> bindings_;
};

}  // namespace

void BindFields(engine::Component* target, std::initializer_list<FieldBinding> bindings) {
  for (const FieldBinding& b : bindings) std::visit([](auto* slot) { slot->ptr = nullptr; }, b.slot);
  // A null target is a normal way to unbind, so it leaves before the warnings.
  if (!target) return;
  Binder binder(bindings);
  target->Reflect(binder);
  // A name the content's component does not have is an authoring fault:
  // said once per component type and field, naming where it was met.
  static std::set<std::string> reported;
  for (const FieldBinding& b : bindings) {
    const bool bound = std::visit([](auto* slot) { return slot->ptr != nullptr; }, b.slot);
    if (bound) continue;
    std::string key = std::string(target->TypeName()) + "." + std::string(b.name);
    // insert reports false for a key already in the set, which keeps repeated binds quiet.
    if (!reported.insert(key).second) continue;
    engine::Log::Warning("<color=red>ComponentFields:</color> " + target->node().Path() + ": " + key +
                         " is not a field of that component; its fallback is used");
  }
}

engine::Component* FindComponentByType(const engine::Node* node, std::string_view typeName) {
  return node ? node->GetComponentByTypeName(typeName) : nullptr;
}
