#pragma once
// The command console: text commands that drive the running game, typed in
// the window's overlay or run from a script (--exec FILE). Modules add their
// commands in one place each with Console::Register / RegisterQuery.
//
// A line is split into words; double quotes keep spaces ("NPC Manager").
// Queries print a value and can be checked: `expect text /HUD/Time == 1:59`.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Node;

struct CommandResult {
  bool ok = true;
  std::string error;         // when !ok: what went wrong, shown with file:line
  int framesToRun = 0;       // the script pauses for this many frames
  double secondsToWait = 0;  // or this much game time
  // Or until this holds, checked before each frame; the script fails after
  // untilFrames frames without it. Frames, not game time: the clock may be
  // halted while the condition is awaited (a results panel stops it).
  std::function<bool()> until;
  long untilFrames = 0;
  bool quit = false;

  static CommandResult Ok() { return {}; }
  static CommandResult Fail(std::string message) {
    CommandResult r;
    r.ok = false;
    r.error = std::move(message);
    return r;
  }
};

// A query's answer: the value as text, or an error.
struct QueryResult {
  bool ok = true;
  std::string value;
  std::string error;
  static QueryResult Value(std::string v) { return {true, std::move(v), {}}; }
  static QueryResult Fail(std::string e) { return {false, {}, std::move(e)}; }
};

using Args = std::vector<std::string>;

namespace Console {
using CommandFn = std::function<CommandResult(const Args& args)>;
using QueryFn = std::function<QueryResult(const Args& args)>;

// args excludes the command word; the console checks the count first.
void Register(const std::string& name, int minArgs, int maxArgs, const std::string& usage, CommandFn fn);
// A query is also a command that prints its value.
void RegisterQuery(const std::string& name, int minArgs, int maxArgs, const std::string& usage, QueryFn fn);

// Hears every line before it runs and after, so a session recording can
// keep the line itself rather than what it does on the way.
class LineObserver {
 public:
  virtual ~LineObserver() = default;
  virtual void LineBegins(const std::string& line) = 0;
  virtual void LineEnds() = 0;
};
void SetLineObserver(LineObserver* observer);  // null: nobody listens

// Runs one line. Output (query values, help) goes to `print`.
CommandResult Execute(const std::string& line, const std::function<void(const std::string&)>& print);
std::vector<std::string> Split(const std::string& line, std::string* error = nullptr);
std::vector<std::string> Usages();

// Shared helpers for command implementations: a node by path in the active
// scene, or an error message naming the path.
Node* FindNode(const std::string& path, std::string* error);
}  // namespace Console

}  // namespace engine
