#pragma once
// Parses the JSON of a scene or prefab file with the limits content must
// keep, and places a syntax error (a number too big for a double, a stray
// character, nesting too deep) at the node and field it interrupted, using
// what was read before it: "/Level/Crate" and "Collider.size[1]".
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

struct SceneJsonError {
  std::string nodePath;  // "/Level/#2": names where known, else child numbers
  std::string field;
  std::string message;
};

// Deeper than this is refused before anything is built from it.
constexpr int kMaxSceneJsonDepth = 256;

bool ParseSceneJson(const std::string& text, nlohmann::json* out, SceneJsonError* error);

}  // namespace engine
