#pragma once
// One input of the fuzzers, and the file it is kept in under
// tests/fuzz_cases/ once it has been seen to break the game:
//
//   # what the case is about
//   kind content|console
//   file prefabs/Soldier.json      (content: the file the text replaces)
//   expect-error FRAGMENT          (optional: the load must fail saying this)
//   ---
//   the file's text, or console lines, to the end
#include <filesystem>
#include <optional>
#include <string>

namespace fuzz {

struct FuzzCase {
  enum class Kind { Content, Console };
  Kind kind = Kind::Content;
  std::string file;  // content: relative to the content folder
  std::string text;
  std::string note;
  std::string expectError;
};

std::optional<FuzzCase> ReadCase(const std::filesystem::path& path, std::string* error);
bool WriteCase(const std::filesystem::path& path, const FuzzCase& c, std::string* error);

}  // namespace fuzz
