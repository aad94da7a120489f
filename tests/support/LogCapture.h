#pragma once
// Shared by the tests: collects what the engine logs while it lives, tags
// stripped. `lines` holds the texts, `entries` the same with their levels.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

class LogCapture {
 public:
  // Lines below `minimum` are not kept (Warning: warnings and errors only).
  explicit LogCapture(engine::LogLevel minimum = engine::LogLevel::Info) {
    engine::Log::SetSink([this, minimum](engine::LogLevel level, const std::string& text) {
      if (int(level) < int(minimum)) return;
      entries.emplace_back(level, text);
      lines.push_back(text);
    });
  }
  ~LogCapture() { engine::Log::SetSink({}); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  int Count(const std::string& fragment) const {
    int n = 0;
    for (auto& l : lines) n += l.find(fragment) != std::string::npos;
    return n;
  }
  bool Has(engine::LogLevel level, const std::string& fragment) const {
    for (auto& [l, text] : entries)
      if (l == level && text.find(fragment) != std::string::npos) return true;
    return false;
  }
  void Clear() {
    lines.clear();
    entries.clear();
  }

  std::vector<std::string> lines;
  std::vector<std::pair<engine::LogLevel, std::string>> entries;
};

}  // namespace testsupport
