/*
 * Builds random console lines from the registered commands and the names of the scene last given
 * to Aim. The constructor reads the command list once, so commands must be registered by then.
 * Make changes no member and seeds its own generator, so lines can be made in any order.
 */
#include "tools/fuzz/ConsoleMutator.h"

#include "engine/core/Console.h"
#include "engine/core/Random.h"

namespace fuzz {

namespace {

int Pick(engine::Random& r, size_t n) { return n == 0 ? 0 : r.Range(0, int(n)); }

const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = {
      "0", "1", "-1", "2", "60", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296",
      "4294967297", "99999999999", "9223372036854775808", "1e309", "-1e309", "1e38", "3.5e38", "1e-45", "nan",
      "-nan", "inf", "-inf", "infinity", "0x10", "1,2,3", "1,nan,3", "nan,nan,nan", "1e39,0,0", "\"\"", "\"a b\"",
      "\"", "#", "player", "head", "hold", "release", "tap", "off", "on", "true", "false", "int", "float", "string",
      "LevelId", "Cash", "finish", "close", "desktop", "touch", "fire", "zoom", "weapon", "jump", "crouch",
      "sprint", "Forward", "Fire", "\"Mouse X\"", "\"Mouse Y\"", "Horizontal", "==", "!=", "<", ">=", "/", "/#0",
      "/#-1", "/#999999", "..", "../..", "/.", "Play", "Resume", "Restart", "a.b.c", "x.length", "x.-1",
      "x.99999999999", "/tmp/longshot-fuzz-shot.png", "\x01\x02", "\xff\xfe"};
  return words;
}

}  // namespace

ConsoleMutator::ConsoleMutator() {
  for (const std::string& usage : engine::Console::Usages()) {
    const std::string name = usage.substr(0, usage.find(' '));
    // These end the script or replace the whole scene; the fuzzer does the
    // loading itself, now and then.
    if (name == "quit" || name == "load" || name == "screenshot") continue;
    commands_.push_back(name);
  }
}

void ConsoleMutator::Aim(std::vector<std::string> nodePaths, std::vector<std::string> fieldNames) {
  // Make picks by position, so the same seed and index give another line once these lists change
  // in content or order.
  nodePaths_ = std::move(nodePaths);
  fieldNames_ = std::move(fieldNames);
}

std::string ConsoleMutator::Make(uint64_t seed, uint64_t index) const {
  engine::Random r(seed * 0xD6E8FEB86659FD93ull + index * 0x94D049BB133111EBull + 3);
  std::string line = commands_[size_t(Pick(r, commands_.size()))];
  if (line == "expect") {
    // A query to compare: the command after it is what gets parsed.
    line += " " + commands_[size_t(Pick(r, commands_.size()))];
  }
  const int args = Pick(r, 5);
  for (int i = 0; i < args; ++i) {
    const int source = Pick(r, 10);
    std::string word;
    // Of ten draws three go to paths, two to field names, four to fixed words and one to junk. An
    // empty list passes its share down the chain: before the first Aim, sources 0 to 8 all end in
    // the fixed words.
    if (source < 3 && !nodePaths_.empty()) {
      word = "\"" + nodePaths_[size_t(Pick(r, nodePaths_.size()))] + "\"";
    } else if (source < 5 && !fieldNames_.empty()) {
      word = fieldNames_[size_t(Pick(r, fieldNames_.size()))];
      // The index runs from -2 to 9, so both sides of an array's start are tried.
      if (Pick(r, 4) == 0) word += Pick(r, 2) ? ".length" : "." + std::to_string(Pick(r, 12) - 2);
    } else if (source < 9) {
      word = Words()[size_t(Pick(r, Words().size()))];
    } else {
      // Codes 32 to 126 include space and quote, so one junk word may read as several arguments.
      for (int k = 0, n = 1 + Pick(r, 12); k < n; ++k) word += char(32 + Pick(r, 95));
    }
    line += " " + word;
  }
  return line;
}

}  // namespace fuzz
