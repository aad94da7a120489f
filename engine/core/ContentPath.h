#pragma once
// Files named by content (prefabs, pictures) must come from the content
// folder: a scene file is data, and data may not open whatever the process
// can read. A relative path without ".." that stays inside the folder once
// symbolic links are followed is accepted; anything else is refused.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The file `relative` names inside `root`, or nullopt with the reason in
// `error`. The file need not exist (the caller reports a missing file).
std::optional<std::filesystem::path> ResolveInsideContent(const std::filesystem::path& root,
                                                          const std::string& relative, std::string* error);

}  // namespace engine
