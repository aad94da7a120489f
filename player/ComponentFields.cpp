#include "player/ComponentFields.h"

#include <cstring>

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
    if constexpr (std::is_same_v<T, int>) {
      if (auto e = std::get_if<engine::EnumSlot>(&field)) slot->ptr = e->value;
    }
  }

  std::initializer_list<FieldBinding> bindings_;
};

}  // namespace

void BindFields(engine::Component* target, std::initializer_list<FieldBinding> bindings) {
  for (const FieldBinding& b : bindings) std::visit([](auto* slot) { slot->ptr = nullptr; }, b.slot);
  if (!target) return;
  Binder binder(bindings);
  target->Reflect(binder);
}

engine::Component* FindComponentByType(const engine::Node* node, std::string_view typeName) {
  return node ? node->GetComponentByTypeName(typeName) : nullptr;
}
