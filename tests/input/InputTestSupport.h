#pragma once
// Shared by the input tests: collects the log lines written while it lives.
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace inputtest {

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    engine::Log::SetSink([this](engine::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { engine::Log::SetSink({}); }
};

}  // namespace inputtest
