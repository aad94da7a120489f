#pragma once
// Runs a console script (--exec FILE) against the live engine, one command
// per line, pausing for `frames` and `wait`. The caller runs one engine frame
// between calls to Step() while the script is waiting.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class ScriptRunner {
 public:
  enum class State { Running, Waiting, Finished, Failed };

  bool Load(const std::filesystem::path& file, std::string* error);
  void LoadLines(std::string name, std::vector<std::string> lines);

  // Executes lines until one asks for frames or game time, the script ends or
  // a command fails. Returns Waiting when the caller should run a frame.
  State Step();
  State state() const { return state_; }
  int exitCode() const { return state_ == State::Failed ? 1 : 0; }
  const std::string& failure() const { return failure_; }

  std::function<void(const std::string&)> print;  // query output
  std::function<void(const std::string&)> printError;

 private:
  std::string name_;
  std::vector<std::string> lines_;
  size_t next_ = 0;
  int framesLeft_ = 0;
  double waitUntil_ = -1;
  std::function<bool()> until_;  // a condition the script waits for
  long untilFramesLeft_ = 0;
  long waitStartFrame_ = 0;  // the last frame on which game time moved
  double waitLastTime_ = 0;
  State state_ = State::Running;
  std::string failure_;
};

}  // namespace engine
