#pragma once
// Components created by type name from scene files. A registered class's
// components know which per-frame phases the class implements.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Component;

namespace ComponentRegistry {
using Factory = std::function<std::unique_ptr<Component>()>;
bool Register(const char* typeName, Factory factory);
std::unique_ptr<Component> Create(std::string_view typeName);
bool Has(std::string_view typeName);
std::vector<std::string> Names();
}  // namespace ComponentRegistry

}  // namespace engine

#define LONGSHOT_CONCAT_INNER(a, b) a##b
#define LONGSHOT_CONCAT(a, b) LONGSHOT_CONCAT_INNER(a, b)
// Registers a component class under its type name; put it in the class's .cpp.
#define LONGSHOT_COMPONENT(Type)                                                 \
  static const bool LONGSHOT_CONCAT(longshotRegistered_, __LINE__) =             \
      ::engine::ComponentRegistry::Register(Type::StaticTypeName(), [] {         \
        return std::unique_ptr<::engine::Component>(::engine::MakeComponent<Type>()); \
      })
