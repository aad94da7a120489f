/*
 * Both lookups run on the views as given; owned strings are built only for a new kind or name,
 * just before its warning.
 */
#include "engine/input/UnknownNames.h"

#include "engine/core/Log.h"

namespace engine {

void UnknownNames::Report(std::string_view kind, std::string_view name) {
  auto kindIt = seen_.find(kind);
  if (kindIt == seen_.end()) kindIt = seen_.emplace(std::string(kind), NameSet{}).first;
  NameSet& names = kindIt->second;
  if (names.find(name) != names.end()) return;
  names.emplace(name);
  Log::Warning("Input: unknown " + std::string(kind) + " \"" + std::string(name) + "\"");
}

}  // namespace engine
