#pragma once
// Named fields. A component lists its designer-set fields once, in
// Reflect(FieldVisitor&); the scene loader, the console's field/set commands
// and the editor-style dumps all walk that one list. Constructor values are
// the defaults; a scene file overrides what it names.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
class Component;
class EventList;

// A 32-bit set of physics layers.
struct LayerMask {
  uint32_t bits = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};

// A reference to a component of some class, set by node path in content.
struct ComponentSlot {
  void* ref;                                   // the Ref<T>
  Component* (*get)(void* ref);
  bool (*assign)(void* ref, Component* target);  // false if the type does not match
  const char* typeName;                        // for messages
};

// An enum shown by name in content and on the console.
struct EnumSlot {
  int* value;
  const std::vector<const char*>* names;
};

// A resizable list of fields of one type.
struct ArraySlot {
  std::function<size_t()> size;
  std::function<void(size_t)> resize;
  std::function<void(size_t, class FieldVisitor&)> visitElement;
};

// A nested group of named fields (a struct inside a component).
struct StructSlot {
  std::function<void(class FieldVisitor&)> visit;
};

using FieldRef = std::variant<bool*, int*, float*, std::string*, Vec2*, Vec3*, Vec4*, Quat*, Color*,
                              LayerMask*, Ref<Node>*, ComponentSlot, EnumSlot, ArraySlot, StructSlot,
                              EventList*>;

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Visit(const char* name, FieldRef field) = 0;

  template <class T>
  void Field(const char* name, T& value);

  template <class E>
  void Enum(const char* name, E& value, const std::vector<const char*>& names) {
    static_assert(sizeof(E) == sizeof(int));
    Visit(name, EnumSlot{reinterpret_cast<int*>(&value), &names});
  }

  // A struct with its own Reflect(FieldVisitor&).
  template <class S>
  void Struct(const char* name, S& value) {
    Visit(name, StructSlot{[&value](FieldVisitor& v) { value.Reflect(v); }});
  }
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
concept HasReflect = requires(T t, FieldVisitor& v) { t.Reflect(v); };
}  // namespace detail

template <class T>
void FieldVisitor::Field(const char* name, T& value) {
  if constexpr (detail::IsVector<T>::value) {
    Visit(name, ArraySlot{[&value] { return value.size(); }, [&value](size_t n) { value.resize(n); },
                          [&value](size_t i, FieldVisitor& v) {
                            std::string elementName = std::to_string(i);
                            v.Field(elementName.c_str(), value[i]);
                          }});
  } else if constexpr (detail::IsRef<T>::value) {
    using Target = typename detail::IsRef<T>::Target;
    if constexpr (std::is_same_v<Target, Node>) {
      Visit(name, &value);
    } else {
      Visit(name, ComponentSlot{&value,
                                [](void* r) -> Component* { return static_cast<Ref<Target>*>(r)->get(); },
                                [](void* r, Component* c) {
                                  auto* typed = c ? dynamic_cast<Target*>(c) : nullptr;
                                  if (c && !typed) return false;
                                  static_cast<Ref<Target>*>(r)->Reset(typed);
                                  return true;
                                },
                                Target::StaticTypeName()});
    }
  } else if constexpr (detail::HasReflect<T>) {
    Struct(name, value);
  } else {
    Visit(name, &value);
  }
}

}  // namespace engine
