#pragma once
// Typed views onto another module's component fields, bound by the names the
// fields carry in content. The player reads a handful of the weapons' and
// soldiers' tunables (canZoom, zoomIsBlock, reloading, playerIsBehind...);
// binding them through the component's own Reflect list keeps the player
// building on its own while those classes grow, costs one walk of the list
// when the target changes and a pointer read per use after that. A field the
// target does not have reads as the fallback given at the binding and is
// logged once (component type and field, with the node where it was met).
// The weapons' state is read through typed contracts instead (WeaponView.h).
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

template <class T>
struct BoundField {
  T* ptr = nullptr;
  T fallback{};
  T Get() const { return ptr ? *ptr : fallback; }
  void Set(const T& v) const {
    if (ptr) *ptr = v;
  }
  bool bound() const { return ptr != nullptr; }
};

// One named slot of a view.
struct FieldBinding {
  std::string_view name;
  std::variant<BoundField<bool>*, BoundField<float>*, BoundField<int>*, BoundField<engine::Vec3>*,
               BoundField<engine::Vec2>*, BoundField<std::string>*>
      slot;
};

// Clears every slot, then points each at the same-named field of `target`
// (nullptr leaves them all on their fallbacks). Enums bind as ints. Types
// must match exactly: a mistyped binding stays on its fallback rather than
// reading the wrong bytes.
void BindFields(engine::Component* target, std::initializer_list<FieldBinding> bindings);

// The component of that content type name on the node, or nullptr.
engine::Component* FindComponentByType(const engine::Node* node, std::string_view typeName);
