#pragma once
#include <filesystem>

namespace engine {

// Where the game keeps the player's data: $XDG_DATA_HOME/longshot, else
// $HOME/.local/share/longshot, else ./longshot-data. Only computes the path;
// whoever writes there creates it.
std::filesystem::path DefaultDataDir();

}  // namespace engine
