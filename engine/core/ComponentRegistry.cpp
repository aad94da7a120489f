/*
 * Maps type names to factories in one table that Register fills and Create reads; an unknown name
 * yields null, and a repeated one replaces the earlier factory.
 */
#include "engine/core/ComponentRegistry.h"

#include <algorithm>
#include <map>

#include "engine/core/Component.h"

namespace engine::ComponentRegistry {

namespace {
// Built on first use, since LONGSHOT_COMPONENT registers classes during static initialisation, in
// no fixed order between source files.
std::map<std::string, Factory, std::less<>>& Table() {
  static std::map<std::string, Factory, std::less<>> table;
  return table;
}
}  // namespace

bool Register(const char* typeName, Factory factory) {
  Table()[typeName] = std::move(factory);
  return true;
}

std::unique_ptr<Component> Create(std::string_view typeName) {
  auto it = Table().find(typeName);
  if (it == Table().end()) return nullptr;
  return it->second();
}

bool Has(std::string_view typeName) { return Table().find(typeName) != Table().end(); }

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : Table()) out.push_back(k);
  return out;
}

}  // namespace engine::ComponentRegistry
