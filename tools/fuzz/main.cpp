// The fuzzers: a content fuzzer over the scene and prefab files and a console
// fuzzer over commands and their arguments, both through the real loader and
// console in process, run by a supervisor that catches crashes, sanitizer
// reports and hangs, and saves each failing case, made smaller, for the
// replay test. `--replay DIR` runs the saved cases instead.
//
//   longshot_fuzz [--runs N] [--seed S] [--jobs J] [--only content|console]
//                 [--content DIR] [--work DIR] [--cases DIR] [--timeout SEC]
//
// --runs N makes N content inputs and N console lines, shared out among J
// processes; the figures printed at the end are their sum.
//   longshot_fuzz --replay DIR [--content DIR] [--work DIR]
//   longshot_fuzz --make N [--seed S]    (writes content case N to a file)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/fuzz/ContentMutator.h"
#include "tools/fuzz/FuzzCase.h"
#include "tools/fuzz/FuzzWorld.h"
#include "tools/fuzz/Supervisor.h"

namespace {

namespace fs = std::filesystem;

int Usage(const std::string& why) {
  std::cerr << "longshot_fuzz: " << why << "\n"
            << "usage: longshot_fuzz [--runs N] [--seed S] [--jobs J] [--only content|console] [--content DIR]\n"
            << "                     [--work DIR]"
            << " [--cases DIR] [--timeout SEC] [--minimise N]\n"
            << "       longshot_fuzz --replay DIR [--content DIR] [--work DIR]\n";
  return 2;
}

// Every saved case must load or be refused (as its header expects) without
// a crash or a sanitizer report; the process dying fails the test.
int Replay(const fs::path& dir, const fs::path& content, const fs::path& work) {
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".case") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  fuzz::FuzzWorld world(content, work);
  int failed = 0;
  for (const fs::path& f : files) {
    std::string error;
    auto c = fuzz::ReadCase(f, &error);
    if (!c) {
      std::cerr << "FAIL " << error << "\n";
      ++failed;
      continue;
    }
    std::cout << f.filename().string() << ": " << std::flush;
    if (c->kind == fuzz::FuzzCase::Kind::Content) {
      const auto r = world.RunContent(*c);
      std::cout << fuzz::OutcomeName(r.outcome) << (r.message.empty() ? "" : ": " + r.message.substr(0, 200))
                << "\n";
      if (r.outcome == fuzz::FuzzWorld::Outcome::Unexpected) ++failed;
    } else {
      world.LoadMission();
      std::istringstream lines(c->text);
      int refused = 0, run = 0;
      std::string last;
      for (std::string line; std::getline(lines, line); ++run) {
        const auto r = world.RunConsoleLine(line);
        if (!r.ok) {
          ++refused;
          last = r.error;
        }
      }
      if (!c->expectError.empty() && last.find(c->expectError) == std::string::npos) {
        std::cout << "expected an error with \"" << c->expectError << "\", last was \"" << last << "\"\n";
        ++failed;
      } else {
        std::cout << run << " lines, " << refused << " refused" << (last.empty() ? "" : ": " + last) << "\n";
      }
    }
  }
  std::cout << files.size() << " cases replayed, " << failed << " failed\n";
  return failed ? 1 : 0;
}

void Print(const char* name, const fuzz::FuzzStats& s, bool console) {
  std::cout << name << ": " << s.inputs << " inputs";
  if (console) {
    std::cout << ", " << s.outcomes[0] << " accepted, " << s.outcomes[1] << " refused with a message";
  } else {
    std::cout << ", " << s.outcomes[0] << " loaded, " << s.outcomes[1] << " refused naming file, node and field, "
              << s.outcomes[2] << " refused naming less";
  }
  std::cout << "; " << s.crashes << " crashes, " << s.sanitizerReports << " sanitizer reports, " << s.hangs
            << " hangs";
  if (s.slow) std::cout << " (" << s.slow << " over the time limit once, in time when run again alone)";
  std::cout << "\n";
  if (!console && !s.unnamedExamples.empty()) {
    std::cout << "  refusals naming less, by message:\n";
    for (auto& [message, count] : s.unnamedExamples) std::cout << "    " << count << " x " << message << "\n";
  }
  for (auto& f : s.saved) std::cout << "  saved " << f.string() << "\n";
}

// One job's figures, as lines of text, for the parent to add up.
void WriteStats(const fs::path& file, const fuzz::FuzzStats& s) {
  std::ofstream out(file);
  out << s.inputs << " " << s.outcomes[0] << " " << s.outcomes[1] << " " << s.outcomes[2] << " " << s.outcomes[3]
      << " " << s.crashes << " " << s.sanitizerReports << " " << s.hangs << " " << s.slow << "\n";
  for (auto& [message, count] : s.unnamedExamples) out << "u " << count << " " << message << "\n";
  for (auto& f : s.saved) out << "s " << f.string() << "\n";
}

bool AddStats(const fs::path& file, fuzz::FuzzStats& total) {
  std::ifstream in(file);
  fuzz::FuzzStats s;
  if (!(in >> s.inputs >> s.outcomes[0] >> s.outcomes[1] >> s.outcomes[2] >> s.outcomes[3] >> s.crashes >>
        s.sanitizerReports >> s.hangs >> s.slow))
    return false;
  total.inputs += s.inputs;
  for (int i = 0; i < 4; ++i) total.outcomes[i] += s.outcomes[i];
  total.crashes += s.crashes;
  total.sanitizerReports += s.sanitizerReports;
  total.hangs += s.hangs;
  total.slow += s.slow;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.rfind("u ", 0) == 0) {
      std::istringstream l(line.substr(2));
      uint64_t count;
      l >> count;
      std::string message;
      std::getline(l, message);
      total.unnamedExamples[message.empty() ? message : message.substr(1)] += count;
    } else if (line.rfind("s ", 0) == 0) {
      total.saved.push_back(line.substr(2));
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  fuzz::SupervisorOptions o;
  o.content = LONGSHOT_CONTENT_DIR;
  o.cases = LONGSHOT_FUZZ_CASES_DIR;
  o.work = fs::temp_directory_path() / ("longshot-fuzz-" + std::to_string(getpid()));
  std::string only, replay, make;
  uint64_t runs = 1000;
  int jobs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) return {};
      return argv[++i];
    };
    if (a == "--runs") runs = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--jobs") jobs = std::atoi(value().c_str());
    else if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--only") only = value();
    else if (a == "--content") o.content = value();
    else if (a == "--work") o.work = value();
    else if (a == "--cases") o.cases = value();
    else if (a == "--timeout") o.caseTimeoutSeconds = std::atoi(value().c_str());
    else if (a == "--minimise") o.minimiseBudget = std::atoi(value().c_str());
    else if (a == "--replay") replay = value();
    else if (a == "--make") make = value();
    else return Usage("unknown argument \"" + a + "\"");
  }
  if (!only.empty() && only != "content" && only != "console") return Usage("--only takes content or console");
  if (o.caseTimeoutSeconds <= 0) return Usage("--timeout must be positive");
  std::error_code ec;
  if (!make.empty()) {
    // One content case of the seed, as a case file, to look at or replay.
    fuzz::FuzzWorld world(o.content, o.work);
    fuzz::FuzzCase c = fuzz::ContentMutator(world.content()).Make(o.seed, std::strtoull(make.c_str(), nullptr, 10));
    std::string error;
    const fs::path out = o.work.parent_path() / ("case-" + make + ".case");
    if (!fuzz::WriteCase(out, c, &error)) return Usage(error);
    std::cout << out.string() << ": " << c.note << " (" << c.text.size() << " bytes)\n";
    fs::remove_all(o.work, ec);
    return 0;
  }
  if (!replay.empty()) {
    const int rc = Replay(replay, o.content, o.work);
    fs::remove_all(o.work, ec);
    return rc;
  }
  if (jobs < 1 || jobs > 64) return Usage("--jobs takes 1..64");
  fuzz::FuzzStats content, console;
  std::vector<pid_t> children;
  for (int j = 0; j < jobs; ++j) {
    const pid_t pid = fork();
    if (pid == 0) {
      fuzz::SupervisorOptions mine = o;
      mine.work = o.work / ("job" + std::to_string(j));
      mine.first = runs * uint64_t(j) / uint64_t(jobs);
      mine.end = runs * uint64_t(j + 1) / uint64_t(jobs);
      fuzz::Supervisor supervisor(mine);
      fuzz::FuzzStats a, b;
      if (only != "console") a = supervisor.RunContent();
      if (only != "content") b = supervisor.RunConsole();
      WriteStats(mine.work / "content.stats", a);
      WriteStats(mine.work / "console.stats", b);
      _exit(0);
    }
    children.push_back(pid);
  }
  bool lost = false;
  for (int j = 0; j < jobs; ++j) {
    int status = 0;
    waitpid(children[size_t(j)], &status, 0);
    const fs::path dir = o.work / ("job" + std::to_string(j));
    if (!AddStats(dir / "content.stats", content) || !AddStats(dir / "console.stats", console)) {
      std::cerr << "longshot_fuzz: job " << j << " ended without its figures (status " << status << ")\n";
      lost = true;
    }
  }
  std::cout << "fuzz: seed " << o.seed << "\n";
  if (only != "console") Print("content", content, false);
  if (only != "content") Print("console", console, true);
  fs::remove_all(o.work, ec);
  const uint64_t bad = content.crashes + content.sanitizerReports + content.hangs + console.crashes +
                       console.sanitizerReports + console.hangs;
  return bad || lost ? 1 : 0;
}
