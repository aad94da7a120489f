#pragma once
// Makes broken and hostile versions of the game's scene and prefab files:
// byte flips, truncation, values of the wrong type, numbers out of range or
// not finite, nesting without end, unknown components and fields, paths out
// of the content folder, duplicated subtrees. Each case is a fixed function
// of (seed, index), so any case can be made again from its number.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/fuzz/FuzzCase.h"

namespace engine {
class Random;
}

namespace fuzz {

class ContentMutator {
 public:
  explicit ContentMutator(const std::filesystem::path& content);
  FuzzCase Make(uint64_t seed, uint64_t index) const;

 private:
  struct Target {
    std::string file;
    nlohmann::json doc;
    std::string text;
    int weight;
  };
  // Mutates the document; may leave raw tokens to splice in after dumping.
  std::string Mutate(const Target& t, engine::Random& r, std::string* what) const;

  std::vector<Target> targets_;
  std::vector<std::string> componentTypes_;
};

}  // namespace fuzz
