#pragma once
// Unknown names are content mistakes that a game asks about every frame;
// each is logged the first time only, and asking again must stay cheap (no
// string is built to find out it was already reported).
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace engine {

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

class UnknownNames {
 public:
  // Logs `Input: unknown <kind> "<name>"` once per kind and name.
  void Report(std::string_view kind, std::string_view name);

 private:
  NameMap<NameSet> seen_;
};

}  // namespace engine
