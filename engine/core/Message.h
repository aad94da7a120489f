#pragma once
// Argument of a message sent by name ("Die", "ApplyDamage", "ActivateObject")
// and of scene-bound event entries.
#include <string>
#include <variant>

#include "engine/core/Math.h"

namespace engine {

class Node;

using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Vec3, Node*>;

inline float ArgFloat(const MessageArg& a, float fallback = 0) {
  if (auto f = std::get_if<float>(&a)) return *f;
  if (auto i = std::get_if<int>(&a)) return float(*i);
  return fallback;
}
inline bool ArgBool(const MessageArg& a, bool fallback = false) {
  if (auto b = std::get_if<bool>(&a)) return *b;
  if (auto i = std::get_if<int>(&a)) return *i != 0;
  return fallback;
}
inline Node* ArgNode(const MessageArg& a) {
  if (auto n = std::get_if<Node*>(&a)) return *n;
  return nullptr;
}

}  // namespace engine
