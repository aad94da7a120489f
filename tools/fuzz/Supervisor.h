#pragma once
// Runs fuzz cases in a child process so a crash, a sanitizer report or a hang
// is caught instead of ending the run: the child reports each case as it
// starts and ends; when it dies or goes quiet, the case it was on is made
// smaller while it still fails and saved for the replay test, and a new child
// carries on after it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/fuzz/FuzzCase.h"

namespace fuzz {

struct SupervisorOptions {
  std::filesystem::path content;  // the game's content folder
  std::filesystem::path work;     // scratch: content copy, navigation cache, child output
  std::filesystem::path cases;    // where failing cases are saved
  uint64_t seed = 1;
  uint64_t first = 0;  // cases first..end-1 of the seed's sequence
  uint64_t end = 1000;
  int caseTimeoutSeconds = 60;
  int minimiseBudget = 120;  // child runs spent making one failing case smaller
};

struct FuzzStats {
  uint64_t inputs = 0;
  uint64_t outcomes[4] = {0, 0, 0, 0};  // content: FuzzWorld::Outcome; console: ok, refused
  uint64_t crashes = 0, sanitizerReports = 0, hangs = 0;
  uint64_t slow = 0;  // went over the time limit once but not when run again alone
  std::map<std::string, uint64_t> unnamedExamples;  // refusals that named less, by message
  std::vector<std::filesystem::path> saved;
};

class Supervisor {
 public:
  explicit Supervisor(SupervisorOptions options) : o_(std::move(options)) {}
  FuzzStats RunContent();
  FuzzStats RunConsole();

 private:
  enum class Death { None, Crash, SanitizerReport, Hang };
  // Console lines run from a fresh mission every this many lines, so a
  // failing line is reproduced by the lines since the last load.
  static constexpr uint64_t kConsoleReloadEvery = 100;

  FuzzStats Run(bool console);
  Death RunChild(bool console, uint64_t from, uint64_t& lastStarted, FuzzStats& stats);
  Death Fails(const FuzzCase& c);
  FuzzCase Minimise(FuzzCase c, Death death);
  void Save(const FuzzCase& c, Death death, FuzzStats& stats);
  FuzzCase ConsoleCaseEndingAt(uint64_t index, uint64_t childStart);

  SupervisorOptions o_;
};

const char* DeathName(int death);

}  // namespace fuzz
