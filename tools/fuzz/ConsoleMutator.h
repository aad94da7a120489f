#pragma once
// Makes console lines: every registered command, with argument counts right
// and wrong and arguments drawn from what breaks parsers (numbers at and past
// every limit, NaN and infinity, empty words, quotes, junk) and from what
// reaches deep (node paths and Component.field names of the running scene).
// A line is a fixed function of (seed, index) and the scene it aims at.
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class ConsoleMutator {
 public:
  ConsoleMutator();
  void Aim(std::vector<std::string> nodePaths, std::vector<std::string> fieldNames);
  std::string Make(uint64_t seed, uint64_t index) const;

 private:
  std::vector<std::string> commands_;
  std::vector<std::string> nodePaths_;
  std::vector<std::string> fieldNames_;
};

}  // namespace fuzz
