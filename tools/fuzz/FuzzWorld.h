#pragma once
// The real game, in process, for the fuzzers: the engine with the services a
// headless run has (input, silent audio, the ad network on the frame clock),
// a private copy of the content folder whose files a case may replace, and
// the real loader and console. Much faster than a process per input.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "tools/fuzz/FuzzCase.h"

namespace engine {
class Engine;
}

namespace fuzz {

class FuzzWorld {
 public:
  // Copies `sourceContent` into `work`/content once; `work` also holds the
  // navigation cache.
  FuzzWorld(const std::filesystem::path& sourceContent, const std::filesystem::path& work);
  ~FuzzWorld();
  FuzzWorld(const FuzzWorld&) = delete;
  FuzzWorld& operator=(const FuzzWorld&) = delete;

  enum class Outcome {
    Loaded,          // loaded and ran its frames
    RefusedNamed,    // refused with an error naming file, node and field
    RefusedUnnamed,  // refused with an error naming less
    Unexpected,      // a saved case whose expect-error did not happen
  };
  struct Result {
    Outcome outcome = Outcome::Loaded;
    std::string message;
  };

  // Puts the case's text in place of its file, loads the scene that uses the
  // file, runs a few frames, and puts the original back.
  Result RunContent(const FuzzCase& c);

  // Console lines run against the mission, as typed: frames and waits they
  // ask for run (a few at most, to keep the pace).
  engine::CommandResult RunConsoleLine(const std::string& line);
  void LoadMission();
  // Node paths and Component.field names of the running scene, for the
  // console fuzzer to aim at.
  std::vector<std::string> NodePaths() const;
  std::vector<std::string> FieldNames() const;

  const std::filesystem::path& content() const { return content_; }

 private:
  void RunFrames(int n);

  std::filesystem::path content_;
  struct Services;
  std::unique_ptr<Services> services_;
  std::unique_ptr<engine::Engine> engine_;
};

const char* OutcomeName(FuzzWorld::Outcome o);

}  // namespace fuzz
