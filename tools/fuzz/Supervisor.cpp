/*
 * Drives the fuzzing as a loop of forked children over one numbered range of cases. Run starts
 * RunChild, whose child builds a FuzzWorld and writes a line to a pipe before and after a case, so
 * the parent knows which number was running when the child died or fell silent. The parent then
 * makes that case again from the seed and number, shrinks it with Minimise, which asks Fails to
 * try candidates in fresh children, and hands it to Save. The next child starts one past the
 * failed number.
 */
#include "tools/fuzz/Supervisor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "tools/fuzz/ConsoleMutator.h"
#include "tools/fuzz/ContentMutator.h"
#include "tools/fuzz/FuzzWorld.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Sends one line per event, such as "R 42 2 some message". The parent splits on newlines, so those
// inside the message become spaces.
void Report(int fd, char what, uint64_t index, int outcome, const std::string& message = {}) {
  std::string line = std::string(1, what) + " " + std::to_string(index) + " " + std::to_string(outcome) + " ";
  for (char c : message.substr(0, 300)) line += (c == '\n' ? ' ' : c);
  line += "\n";
  // _exit, here and in the other child code, skips exit handlers and does not flush stdio buffers
  // copied from the parent by fork, which could otherwise be printed twice.
  if (write(fd, line.data(), line.size()) < 0) _exit(3);
}

// A file that cannot be opened gives an empty string, which the callers then take as a death
// without a sanitizer report.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The console lines as a case: a fresh mission, then the lines.
FuzzCase ConsoleCase(const std::vector<std::string>& lines, const std::string& note) {
  FuzzCase c;
  c.kind = FuzzCase::Kind::Console;
  c.note = note;
  for (auto& l : lines) c.text += l + "\n";
  return c;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

// The names must stay in the order of Supervisor::Death. The index is not checked, so pass only a
// cast Death value.
const char* DeathName(int death) {
  static const char* names[] = {"none", "crash", "sanitizer report", "hang"};
  return names[death];
}

FuzzStats Supervisor::RunContent() { return Run(false); }
FuzzStats Supervisor::RunConsole() { return Run(true); }

FuzzStats Supervisor::Run(bool console) {
  FuzzStats stats;
  uint64_t next = o_.first;
  while (next < o_.end) {
    // Starts at next, so a child that dies before its first 'S' line is still charged to a case
    // and the loop moves on by at least one.
    uint64_t lastStarted = next;
    const Death death = RunChild(console, next, lastStarted, stats);
    if (death == Death::None) break;
    FuzzCase c;
    if (console) {
      c = ConsoleCaseEndingAt(lastStarted, next);
    } else {
      // Needed for its content folder, which the mutator works from. It ends with this block, so
      // no world is alive in the parent when Fails forks.
      FuzzWorld probe(o_.content, o_.work / "probe");
      c = ContentMutator(probe.content()).Make(o_.seed, lastStarted);
    }
    std::cerr << "fuzz: " << DeathName(int(death)) << " on " << (console ? "console line " : "content case ")
              << lastStarted << "\n";
    if (death == Death::Hang) {
      // A busy machine can push a slow case past the limit: only a case that
      // hangs again on its own counts. Hangs are not made smaller (each try
      // would cost the whole time limit).
      if (Fails(c) == Death::Hang)
        Save(c, death, stats);
      else
        ++stats.slow;
    } else {
      Save(Minimise(c, death), death, stats);
    }
    // A case that dies midway sends no 'R' line, so it is counted here.
    ++stats.inputs;
    next = lastStarted + 1;
  }
  return stats;
}

FuzzCase Supervisor::ConsoleCaseEndingAt(uint64_t index, uint64_t childStart) {
  FuzzWorld world(o_.content, o_.work / "probe");
  ConsoleMutator mutator;
  const uint64_t from = std::max(childStart, index - index % kConsoleReloadEvery);
  std::vector<std::string> lines;
  world.LoadMission();
  // The same load and Aim as in the child, so that Make works from the same names and gives the
  // same lines again.
  mutator.Aim(world.NodePaths(), world.FieldNames());
  for (uint64_t i = from; i <= index; ++i) lines.push_back(mutator.Make(o_.seed, i));
  return ConsoleCase(lines, "seed " + std::to_string(o_.seed) + " console lines " + std::to_string(from) + ".." +
                                std::to_string(index));
}

Supervisor::Death Supervisor::RunChild(bool console, uint64_t from, uint64_t& lastStarted, FuzzStats& stats) {
  int fds[2];
  if (pipe(fds) != 0) return Death::Crash;
  const fs::path errFile = o_.work / "child-stderr.txt";
  fs::create_directories(o_.work);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // Sanitizers write to stderr, so it goes to a file that the parent searches after a death.
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    FuzzWorld world(o_.content, o_.work / "child");
    if (console) {
      ConsoleMutator mutator;
      for (uint64_t i = from; i < o_.end; ++i) {
        // ConsoleCaseEndingAt works out its first line from this same rule, so change both
        // together.
        if (i == from || i % kConsoleReloadEvery == 0) {
          world.LoadMission();
          mutator.Aim(world.NodePaths(), world.FieldNames());
        }
        const std::string line = mutator.Make(o_.seed, i);
        // Sent before the line runs: if the line kills the process, this is the last number the
        // parent gets.
        Report(fds[1], 'S', i, 0);
        const engine::CommandResult r = world.RunConsoleLine(line);
        Report(fds[1], 'R', i, r.ok ? 0 : 1);
      }
    } else {
      ContentMutator mutator(world.content());
      for (uint64_t i = from; i < o_.end; ++i) {
        const FuzzCase c = mutator.Make(o_.seed, i);
        Report(fds[1], 'S', i, 0);
        const FuzzWorld::Result r = world.RunContent(c);
        Report(fds[1], 'R', i, int(r.outcome), r.message);
      }
    }
    // Marks a real end of the range. Tested code that calls exit(0) would give the same exit
    // status but not this line.
    Report(fds[1], 'E', o_.end, 0);
    _exit(0);
  }
  // The parent must drop its own write end, or read would never see end of file after the child
  // dies.
  close(fds[1]);
  std::string buffer;
  bool finished = false, hung = false;
  char chunk[4096];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // The wait starts afresh after each read, so the limit is on silence between reports, not on
    // the child's whole run. Building the world counts towards the first one.
    const int ready = poll(&p, 1, o_.caseTimeoutSeconds * 1000);
    if (ready == 0) {
      hung = true;
      kill(child, SIGKILL);
      break;
    }
    const ssize_t n = read(fds[0], chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, size_t(n));
    // A read may end in the middle of a line, so only text up to a newline is taken and the rest
    // waits in the buffer for the next read.
    for (size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
      std::istringstream line(buffer.substr(0, nl));
      char what;
      uint64_t index;
      int outcome;
      line >> what >> index >> outcome;
      std::string message;
      std::getline(line, message);
      if (!message.empty() && message[0] == ' ') message.erase(0, 1);
      if (what == 'S') lastStarted = index;
      if (what == 'E') finished = true;
      if (what == 'R') {
        ++stats.inputs;
        ++stats.outcomes[outcome];
        // Keeps the table small: once it holds 50 messages, further refusals are added up under
        // "(others)".
        if (!console && outcome == 2 && stats.unnamedExamples.size() < 50) ++stats.unnamedExamples[message];
        else if (!console && outcome == 2) ++stats.unnamedExamples["(others)"];
      }
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Tested before the status, because the SIGKILL sent above would otherwise look like a crash.
  if (hung) return Death::Hang;
  if (finished && WIFEXITED(status) && WEXITSTATUS(status) == 0) return Death::None;
  const std::string err = ReadAll(errFile);
  std::cerr << err.substr(0, 1500) << (err.size() > 1500 ? "...\n" : "");
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos
             ? Death::SanitizerReport
             : Death::Crash;
}

// Runs one case alone in a fresh child and tells how it died. What the world returns is ignored,
// so a refusal or an unmet expectError counts as None.
Supervisor::Death Supervisor::Fails(const FuzzCase& c) {
  const fs::path errFile = o_.work / "minimise-stderr.txt";
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    // With no handler set here, SIGALRM ends the child, and the signal number tells a hang from a
    // crash. The limit covers building the world and the whole case, not a single console line.
    alarm(unsigned(o_.caseTimeoutSeconds));
    // Uses the same folder as the child in RunChild, which works because that child has already
    // been waited for.
    FuzzWorld world(o_.content, o_.work / "child");
    if (c.kind == FuzzCase::Kind::Content) {
      world.RunContent(c);
    } else {
      world.LoadMission();
      for (auto& line : Lines(c.text)) world.RunConsoleLine(line);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Death::None;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return Death::Hang;
  const std::string err = ReadAll(errFile);
  return err.find("Sanitizer") != std::string::npos || err.find("runtime error") != std::string::npos
             ? Death::SanitizerReport
             : Death::Crash;
}

// Delta debugging within a budget: drop chunks of lines (console) or bytes
// (content) while the case still fails the same way.
FuzzCase Supervisor::Minimise(FuzzCase c, Death death) {
  // A death of another kind also counts as not failing again, and the case is then kept whole.
  if (Fails(c) != death) {
    c.note += " (did not fail again on its own)";
    return c;
  }
  int budget = o_.minimiseBudget;
  const bool byLine = c.kind == FuzzCase::Kind::Console;
  std::vector<std::string> units;
  if (byLine) {
    for (auto& l : Lines(c.text)) units.push_back(l + "\n");
  } else {
    for (char ch : c.text) units.push_back(std::string(1, ch));
  }
  auto join = [](const std::vector<std::string>& u, size_t skipFrom, size_t skipTo) {
    std::string s;
    for (size_t i = 0; i < u.size(); ++i)
      if (i < skipFrom || i >= skipTo) s += u[i];
    return s;
  };
  // Chunks start at half the case and halve after each pass. With 1024 bytes of which none can go,
  // the passes cost 2, 4, 8, 16 and 32 tries, 62 in all, so a budget of 120 runs out during the 64
  // tries of 16 bytes.
  for (size_t chunk = std::max<size_t>(1, units.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
    for (size_t at = 0; at < units.size() && budget > 0;) {
      FuzzCase smaller = c;
      smaller.text = join(units, at, at + chunk);
      --budget;
      if (Fails(smaller) == death) {
        // at stays where it is, since the units after the removed chunk have moved down into its
        // place. c changes together with units, so it remains the smallest text seen to fail.
        units.erase(units.begin() + long(at), units.begin() + long(std::min(units.size(), at + chunk)));
        c = smaller;
      } else {
        at += chunk;
      }
    }
    if (chunk == 1) break;
  }
  return c;
}

void Supervisor::Save(const FuzzCase& c, Death death, FuzzStats& stats) {
  // Counted before the size check, so a failure too big to save still shows in the figures.
  if (death == Death::Crash) ++stats.crashes;
  if (death == Death::SanitizerReport) ++stats.sanitizerReports;
  if (death == Death::Hang) ++stats.hangs;
  constexpr size_t kMaxSavedBytes = 1u << 20;
  if (c.text.size() > kMaxSavedBytes) {
    // Too big to keep in the tree: it can be made again from its number.
    std::cerr << "fuzz: not saved (" << c.text.size() << " bytes): " << c.note
              << "; longshot_fuzz --make N --seed S writes it\n";
    return;
  }
  fs::create_directories(o_.cases);
  // The name comes from the seed and a hash of the text, so the same text found twice under one
  // seed gets the same file name.
  const std::string base = std::string(c.kind == FuzzCase::Kind::Content ? "content" : "console") + "-seed" +
                           std::to_string(o_.seed) + "-" + std::to_string(std::hash<std::string>{}(c.text) % 1000000);
  const fs::path file = o_.cases / (base + ".case");
  FuzzCase saved = c;
  saved.note = std::string(DeathName(int(death))) + ": " + c.note;
  std::string error;
  if (WriteCase(file, saved, &error)) {
    stats.saved.push_back(file);
    std::cerr << "fuzz: saved " << file.string() << "\n";
  } else {
    std::cerr << "fuzz: " << error << "\n";
  }
}

}  // namespace fuzz
