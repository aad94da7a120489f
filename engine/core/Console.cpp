/*
 * Turns a line of text into an action on the running engine. Execute splits the line into words,
 * looks the first one up in a shared table, checks the argument count and calls the stored
 * function; a query's answer is printed, and `expect` runs queries through the same table to
 * compare their answers. The built-in commands join the table at the first Execute or Usages call.
 * Commands that take time, such as frames and wait, only return the request in their
 * CommandResult, so the caller has to act on it.
 */
#include "engine/core/Console.h"

#include <cstdio>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldText.h"
#include "engine/core/Node.h"
#include "engine/core/NumberText.h"
#include "engine/core/PrefStore.h"

namespace engine::Console {

namespace {

// Just one of command and query is set, by Register or RegisterQuery, and Execute tells the two
// kinds apart by testing query.
struct Entry {
  int minArgs;
  int maxArgs;  // -1: no limit
  std::string usage;
  CommandFn command;
  QueryFn query;  // set for queries
};

std::map<std::string, Entry>& Table() {
  static std::map<std::string, Entry> table;
  return table;
}

void RegisterCoreCommands();

// The built-ins register at the first Execute or Usages call, and a later registration replaces an
// earlier one of the same name, so a module that wants to override a built-in has to register
// after that call.
void EnsureCore() {
  static bool done = false;
  if (!done) {
    done = true;
    RegisterCoreCommands();
  }
}

// Comparisons in `expect` accept any number, infinity included.
bool ParseNumber(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so the whole text must be consumed: "12"
  // passes, while "1:59" and "1,2,3" stop early and are compared as text by Expect.
  return *end == 0;
}

// Longest run one `frames` or `wait` may ask for: a whole day of game time
// at 60 frames a second, far beyond any mission, short of an endless run.
constexpr long long kMaxFrames = 60LL * 60 * 60 * 24;
constexpr double kMaxWaitSeconds = 60.0 * 60 * 24;
constexpr double kMaxTimeScale = 100;

// Applies Execute's lookup and count check to the query inside an expect line, but returns the
// answer instead of printing it. Plain commands are refused because they have no value to compare.
QueryResult RunQuery(const Args& words) {
  if (words.empty()) return QueryResult::Fail("expect needs a query");
  auto it = Table().find(words[0]);
  if (it == Table().end() || !it->second.query) return QueryResult::Fail("\"" + words[0] + "\" is not a query");
  const Args args(words.begin() + 1, words.end());
  const Entry& e = it->second;
  if (int(args.size()) < e.minArgs || (e.maxArgs >= 0 && int(args.size()) > e.maxArgs))
    return QueryResult::Fail("usage: " + e.usage);
  return e.query(args);
}

// The operator and the wanted value are taken from the end because queries differ in length:
// `expect active /HUD == true` gives the query `active /HUD`, the operator == and the value true.
CommandResult Expect(const Args& a) {
  if (a.size() < 3) return CommandResult::Fail("usage: expect QUERY OP VALUE");
  const std::string& op = a[a.size() - 2];
  const std::string& want = a.back();
  static const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
  if (std::find(std::begin(ops), std::end(ops), op) == std::end(ops))
    return CommandResult::Fail("unknown comparison \"" + op + "\" (use == != < <= > >=)");
  QueryResult q = RunQuery(Args(a.begin(), a.end() - 2));
  if (!q.ok) return CommandResult::Fail(q.error);
  double x, y;
  bool pass;
  if (ParseNumber(q.value, &x) && ParseNumber(want, &y)) {
    // The tolerance grows with the wanted value: 0.0001 up to a magnitude of 1, then 0.01 for 100.
    // It widens ==, <= and >= and narrows !=, while < and > compare exactly.
    const double eps = 1e-4 * std::max(1.0, std::fabs(y));
    pass = op == "==" ? std::fabs(x - y) <= eps
         : op == "!=" ? std::fabs(x - y) > eps
         : op == "<"  ? x < y
         : op == "<=" ? x <= y + eps
         : op == ">"  ? x > y
                      : x >= y - eps;
  } else if (op == "==" || op == "!=") {
    pass = (q.value == want) == (op == "==");
  } else {
    return CommandResult::Fail("cannot order non-numbers: \"" + q.value + "\" " + op + " \"" + want + "\"");
  }
  if (pass) return CommandResult::Ok();
  return CommandResult::Fail("expected " + op + " \"" + want + "\", actual \"" + q.value + "\"");
}

// Splits at the first dot, so "Door.a.b" asks a Door component for the field "a.b". On failure it
// returns null with the reason in error, which must not be null; field may already be filled in by
// then.
Component* FindComponent(const std::string& path, const std::string& typeAndField, std::string* field,
                         std::string* error) {
  Node* n = FindNode(path, error);
  if (!n) return nullptr;
  const size_t dot = typeAndField.find('.');
  if (dot == std::string::npos) {
    *error = "expected Component.field, got \"" + typeAndField + "\"";
    return nullptr;
  }
  const std::string type = typeAndField.substr(0, dot);
  *field = typeAndField.substr(dot + 1);
  Component* c = n->GetComponentByTypeName(type);
  if (!c) *error = "node " + n->Path() + " has no " + type;
  return c;
}

void RegisterCoreCommands() {
  Register("load", 1, 1, "load BUILD_INDEX", [](const Args& a) {
    int index = -1;
    if (!ParseIntIn(a[0], 0, TheEngine().sceneCount() - 1, &index))
      return CommandResult::Fail("no scene at build index " + a[0]);
    // LoadSceneNow swaps the scene at once, so the next line already sees the new nodes; LoadScene
    // would put that off to the frame's end when called inside one.
    if (!TheEngine().LoadSceneNow(int(index))) return CommandResult::Fail("scene " + a[0] + " failed to load");
    return CommandResult::Ok();
  });
  Register("frames", 1, 1, "frames N", [](const Args& a) {
    long long n = 0;
    if (!ParseIntIn(a[0], 0, kMaxFrames, &n))
      return CommandResult::Fail("expected a frame count 0.." + std::to_string(kMaxFrames) + ", got \"" + a[0] + "\"");
    CommandResult r;
    // Nothing runs here; the caller advances the frames. The cast cannot overflow, as kMaxFrames
    // is 5184000.
    r.framesToRun = int(n);
    return r;
  });
  Register("wait", 1, 1, "wait SECONDS (game time)", [](const Args& a) {
    double s;
    if (!ParseFinite(a[0], &s) || s < 0 || s > kMaxWaitSeconds)
      return CommandResult::Fail("expected seconds 0.." + std::to_string(int(kMaxWaitSeconds)) + ", got \"" + a[0] +
                                 "\"");
    CommandResult r;
    r.secondsToWait = s;
    return r;
  });
  Register("quit", 0, 0, "quit", [](const Args&) {
    CommandResult r;
    r.quit = true;
    return r;
  });
  // Without a value it prints the clock's scale (0 while a panel holds it).
  RegisterQuery("timescale", 0, 1, "timescale [VALUE]", [](const Args& a) {
    if (!a.empty()) {
      double s;
      if (!ParseFinite(a[0], &s) || s < 0 || s > kMaxTimeScale)
        return QueryResult::Fail("expected a scale 0.." + std::to_string(int(kMaxTimeScale)) + ", got \"" + a[0] +
                                 "\"");
      // The value is stored before the scale is read back, so the answer is the new scale, and
      // `expect timescale 2 == 2` sets it as well as checking it.
      Time().timeScale = float(s);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(Time().timeScale));
    return QueryResult::Value(buf);
  });
  Register("expect", 3, -1, "expect QUERY... OP VALUE", Expect);

  RegisterQuery("field", 2, 2, "field PATH Component.field", [](const Args& a) {
    std::string field, error;
    Component* c = FindComponent(a[0], a[1], &field, &error);
    if (!c) return QueryResult::Fail(error);
    auto v = ReadFieldText(*c, field, &error);
    return v ? QueryResult::Value(*v) : QueryResult::Fail(error);
  });
  Register("set", 3, 3, "set PATH Component.field VALUE", [](const Args& a) {
    std::string field, error;
    Component* c = FindComponent(a[0], a[1], &field, &error);
    if (!c) return CommandResult::Fail(error);
    if (!WriteFieldText(*c, field, a[2], &error)) return CommandResult::Fail(error);
    return CommandResult::Ok();
  });
  RegisterQuery("active", 1, 1, "active PATH", [](const Args& a) {
    std::string error;
    Node* n = FindNode(a[0], &error);
    if (!n) return QueryResult::Fail(error);
    return QueryResult::Value(n->activeInHierarchy() ? "true" : "false");
  });
  RegisterQuery("children", 1, 1, "children PATH (child count)", [](const Args& a) {
    std::string error;
    Node* n = FindNode(a[0], &error);
    if (!n) return QueryResult::Fail(error);
    return QueryResult::Value(std::to_string(n->childCount()));
  });
  RegisterQuery("position", 1, 1, "position PATH (world x,y,z)", [](const Args& a) {
    std::string error;
    Node* n = FindNode(a[0], &error);
    if (!n) return QueryResult::Fail(error);
    const Vec3 p = n->position() + Vec3(0.0f);  // no "-0"
    char buf[96];
    // %g keeps six significant digits, so 1234.567 prints as 1234.57. The commas make Expect
    // compare the three values as one text, without its numeric tolerance.
    std::snprintf(buf, sizeof buf, "%g,%g,%g", p.x, p.y, p.z);
    return QueryResult::Value(buf);
  });
  RegisterQuery("rotation", 1, 1, "rotation PATH (world Euler angles x,y,z in degrees)", [](const Args& a) {
    std::string error;
    Node* n = FindNode(a[0], &error);
    if (!n) return QueryResult::Fail(error);
    const Vec3 e = n->eulerAngles() + Vec3(0.0f);  // no "-0"
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g,%g,%g", e.x, e.y, e.z);
    return QueryResult::Value(buf);
  });
  RegisterQuery("scene", 0, 0, "scene (active build index)",
                [](const Args&) { return QueryResult::Value(std::to_string(TheEngine().activeSceneIndex())); });
  RegisterQuery("time", 0, 0, "time (game seconds)", [](const Args&) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", Time().time);
    return QueryResult::Value(buf);
  });
  // pref KIND KEY reads; pref KIND KEY VALUE writes.
  RegisterQuery("pref", 2, 3, "pref int|float|string KEY [VALUE]", [](const Args& a) {
    const std::string& kind = a[0];
    const std::string& key = a[1];
    PrefStore& p = Prefs();
    if (kind != "int" && kind != "float" && kind != "string")
      return QueryResult::Fail("pref kind must be int, float or string, got \"" + kind + "\"");
    if (a.size() == 3) {
      const std::string& v = a[2];
      if (kind == "int") {
        int i = 0;
        if (!ParseIntIn(v, INT_MIN, INT_MAX, &i))
          return QueryResult::Fail("expected an integer " + std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX) +
                                   ", got \"" + v + "\"");
        p.SetInt(key, i);
      } else if (kind == "float") {
        float f;
        if (!ParseFiniteFloat(v, &f)) return QueryResult::Fail("expected a finite number, got \"" + v + "\"");
        p.SetFloat(key, f);
      } else {
        p.SetString(key, v);
      }
      // A write echoes the text as typed, not the stored value: "1.50" written as a float answers
      // "1.50", while a later read formats what the store holds with %g.
      return QueryResult::Value(v);
    }
    // Reads use the same defaults the game does not know here: absent reads
    // show the kind's zero value, like an absent key in the store.
    if (kind == "int") return QueryResult::Value(std::to_string(p.GetInt(key, 0)));
    if (kind == "float") {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", double(p.GetFloat(key, 0)));
      return QueryResult::Value(buf);
    }
    return QueryResult::Value(p.GetString(key, ""));
  });
  RegisterQuery("haspref", 1, 1, "haspref KEY",
                [](const Args& a) { return QueryResult::Value(Prefs().HasKey(a[0]) ? "true" : "false"); });
}

}  // namespace

void Register(const std::string& name, int minArgs, int maxArgs, const std::string& usage, CommandFn fn) {
  Table()[name] = Entry{minArgs, maxArgs, usage, std::move(fn), nullptr};
}

void RegisterQuery(const std::string& name, int minArgs, int maxArgs, const std::string& usage, QueryFn fn) {
  Table()[name] = Entry{minArgs, maxArgs, usage, nullptr, std::move(fn)};
}

// One pass with two flags: have says that a word has begun, even an empty one, so "" yields an
// empty argument. Quotes may open in mid-word, so a"b c"d becomes the single word ab cd, and there
// is no escape for a quote character inside quotes.
std::vector<std::string> Split(const std::string& line, std::string* error) {
  std::vector<std::string> words;
  std::string cur;
  bool inQuotes = false, have = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (inQuotes) {
      if (ch == '"')
        inQuotes = false;
      else
        cur += ch;
    } else if (ch == '"') {
      inQuotes = true;
      have = true;
    } else if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (have) words.push_back(cur);
      cur.clear();
      have = false;
    } else if (ch == '#' && !have) {
      // A # counts only where a word would start; door#1 stays whole.
      break;  // comment
    } else {
      cur += ch;
      have = true;
    }
  }
  // The words are still returned. error is written only on failure, so the caller has to pass in
  // an empty string, as Execute does.
  if (inQuotes && error) *error = "unterminated quote";
  if (have) words.push_back(cur);
  return words;
}

namespace {
LineObserver* gLineObserver = nullptr;

// Tells the observer of a line's end on every way out of Execute.
struct LineGuard {
  // Kept for the line's whole run, so the observer that heard the beginning also hears the end,
  // even if the command calls SetLineObserver.
  LineObserver* observer;
  LineGuard(LineObserver* o, const std::string& line) : observer(o) {
    if (observer) observer->LineBegins(line);
  }
  ~LineGuard() {
    if (observer) observer->LineEnds();
  }
};
}  // namespace

// The pointer is borrowed: the observer must outlive its registration and any line running at the
// time.
void SetLineObserver(LineObserver* observer) { gLineObserver = observer; }

CommandResult Execute(const std::string& line, const std::function<void(const std::string&)>& print) {
  EnsureCore();
  // Placed ahead of the parsing so that blank, malformed and unknown lines reach the observer too.
  const LineGuard guard(gLineObserver, line);
  std::string splitError;
  Args words = Split(line, &splitError);
  if (!splitError.empty()) return CommandResult::Fail(splitError);
  if (words.empty()) return CommandResult::Ok();
  if (words[0] == "help") {
    for (auto& u : Usages()) print(u);
    return CommandResult::Ok();
  }
  auto it = Table().find(words[0]);
  if (it == Table().end()) return CommandResult::Fail("unknown command \"" + words[0] + "\" (try help)");
  // std::map keeps this reference valid if the command registers further names while it runs.
  const Entry& e = it->second;
  const Args args(words.begin() + 1, words.end());
  if (int(args.size()) < e.minArgs || (e.maxArgs >= 0 && int(args.size()) > e.maxArgs))
    return CommandResult::Fail("wrong number of arguments; usage: " + e.usage);
  if (e.query) {
    QueryResult q = e.query(args);
    if (!q.ok) return CommandResult::Fail(q.error);
    print(q.value);
    return CommandResult::Ok();
  }
  return e.command(args);
}

std::vector<std::string> Usages() {
  EnsureCore();
  std::vector<std::string> out;
  for (auto& [name, e] : Table()) out.push_back(e.usage);
  return out;
}

// Writes error only when no node is found, telling a wrong path apart from having no scene; a null
// error is accepted.
Node* FindNode(const std::string& path, std::string* error) {
  Scene* s = TheEngine().activeScene();
  Node* n = s ? s->Find(path) : nullptr;
  if (!n && error) *error = s ? "path \"" + path + "\" names no node" : "no scene is loaded (use load N first)";
  return n;
}

}  // namespace engine::Console
