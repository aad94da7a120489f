/*
 * Turns the program's arguments into a filled CommandLine, or into an error message and no result.
 * One loop walks the arguments from left to right. An option that takes a value pulls in the
 * argument after it, has it converted and range-checked, and stores it. The first bad argument
 * ends the parse. Rules about two options together wait until after the loop, because options may
 * come in either order. The help text is a separate fixed string, so a new option has to be added
 * there as well as in the loop.
 */
#include "app/CommandLine.h"

#include <cstdlib>
#include <string_view>

#include "engine/render/RenderQuality.h"

namespace {

// strtof stops at the first character it cannot use, so the text counts as a number only if it is
// not empty and the stop is at its end: "30" passes, "30x" and "" do not. The output is written
// even on failure, so look at it only after a true result.
bool ToFloat(const char* s, float* out) {
  char* end;
  *out = std::strtof(s, &end);
  return *s && !*end;
}
// Works like ToFloat, in base 10 only: "0x10" stops at the x and is refused.
bool ToInt(const char* s, long long* out) {
  char* end;
  *out = std::strtoll(s, &end, 10);
  return *s && !*end;
}

}  // namespace

const char* CommandLineHelp() {
  return "usage: longshot [options]\n"
         "  --headless            run without a window (the default when no display exists)\n"
         "  --exec FILE           run a console script, then quit; exit code 1 if it fails\n"
         "  --seed N              seed of the world's random generator (default 1)\n"
         "  --data-dir DIR        where the saved game lives (default $XDG_DATA_HOME/longshot)\n"
         "  --fresh-data          start from an empty saved game (the old one is deleted)\n"
         "  --fps N               frame rate of headless runs (default 60)\n"
         "  --content DIR         content folder (default: the build's content/)\n"
         "  --scene N             start in scene N (0 menu, 1 mission, 2 and 3 test yards)\n"
         "  --seconds S           length of the headless demo in game seconds (default: until the mission ends)\n"
         "  --touch               on-screen touch controls, as on a phone\n"
         "  --no-ads              no ad network\n"
         "  --offscreen           headless, but draw every frame offscreen (for screenshot)\n"
         "  --size WxH            window size (default 1280x720)\n"
         "  --fullscreen          start in fullscreen\n"
         "  --no-vsync            do not wait for the display\n"
         "  --fps-cap 30|60|0     frame-rate cap of the window (0: unlimited; default the saved one, 60)\n"
         "  --graphics low|medium|high  graphics preset (default: the saved one, Medium)\n"
         "  --autoplay            the player bot plays (the headless demo always uses it)\n"
         "  --bot-skill S         the bot's skill from 0 to 1 (default 0.7)\n"
         "  --record FILE         record the session (input, console lines, frame times) into FILE\n"
         "  --replay FILE         play a recorded session back and print the world's hash\n"
         "  --replay-any-build    play a recording made by another build (with a warning)\n"
         "  --help                this text\n";
}

// `error` must point to a string, as it is written without a null check. An option with a value
// that is given twice keeps the later one.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string* error) {
  CommandLine c;
  // Set before the loop so that --content can replace it.
  c.contentDir = LONGSHOT_CONTENT_DIR;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Moves the loop's index on as well, so the value is not read again as an option. It takes the
    // next argument whatever it looks like: in `--seed -1` the "-1" gets through here and is then
    // refused by the range check.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        *error = std::string(a) + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    long long n;
    float f;
    if (a == "--headless") {
      c.headless = true;
    } else if (a == "--exec") {
      const char* v = value("a script file");
      if (!v) return std::nullopt;
      c.exec = v;
    } else if (a == "--seed") {
      const char* v = value("a number");
      // The comma stores the message and then returns nullopt. This message replaces the one from
      // value(), so a missing number and a bad one read the same. ToInt runs before n is compared,
      // so n is set by then.
      if (!v || !ToInt(v, &n) || n < 0) return *error = "--seed needs a non-negative number", std::nullopt;
      c.seed = uint64_t(n);
    } else if (a == "--data-dir") {
      const char* v = value("a directory");
      if (!v) return std::nullopt;
      c.dataDir = v;
    } else if (a == "--fresh-data") {
      c.freshData = true;
    } else if (a == "--fps") {
      const char* v = value("a frame rate");
      if (!v || !ToFloat(v, &f) || f < 1 || f > 1000) return *error = "--fps needs a rate from 1 to 1000", std::nullopt;
      c.headlessFps = f;
    } else if (a == "--content") {
      const char* v = value("a directory");
      if (!v) return std::nullopt;
      c.contentDir = v;
    } else if (a == "--scene") {
      const char* v = value("a build index");
      if (!v || !ToInt(v, &n) || n < 0) return *error = "--scene needs a build index", std::nullopt;
      c.startScene = int(n);
    } else if (a == "--seconds") {
      const char* v = value("seconds");
      if (!v || !ToFloat(v, &f) || f < 0) return *error = "--seconds needs a duration", std::nullopt;
      c.demoSeconds = f;
    } else if (a == "--touch") {
      c.touch = true;
    } else if (a == "--offscreen") {
      c.offscreen = true;
      // Implies headless, so no window is opened and the run takes the headless path, where
      // offscreen drawing is set up.
      c.headless = true;
    } else if (a == "--no-ads") {
      c.noAds = true;
    } else if (a == "--size") {
      const char* v = value("WxH");
      // Both numbers must be read, so "1280x" fails. They go straight into the result, which is
      // dropped on failure.
      if (!v || std::sscanf(v, "%dx%d", &c.width, &c.height) != 2 || c.width < 160 || c.height < 120)
        return *error = "--size needs WxH, at least 160x120", std::nullopt;
    } else if (a == "--fullscreen") {
      c.fullscreen = true;
    } else if (a == "--no-vsync") {
      c.vsync = false;
    } else if (a == "--fps-cap") {
      const char* v = value("30, 60 or 0");
      if (!v || !ToInt(v, &n) || (n != 0 && n != 30 && n != 60))
        return *error = "--fps-cap takes 30, 60 or 0", std::nullopt;
      c.fpsCap = int(n);
      // The default is 60 too, so the number alone cannot tell a typed 60 from none. With this
      // flag unset, a windowed run uses the saved cap.
      c.fpsCapGiven = true;
    } else if (a == "--graphics") {
      const char* v = value("low, medium or high");
      // Parsed here only to refuse a wrong word early. The text is what is kept, and it is parsed
      // again when the renderer is set up.
      if (!v || !engine::ParsePreset(v)) return *error = "--graphics takes low, medium or high", std::nullopt;
      c.graphics = v;
    } else if (a == "--autoplay") {
      c.autoplay = true;
    } else if (a == "--bot-skill") {
      const char* v = value("a skill from 0 to 1");
      // Written as "not inside the range" so that "nan", which strtof accepts, is refused too:
      // every comparison with it is false.
      if (!v || !ToFloat(v, &f) || !(f >= 0 && f <= 1)) return *error = "--bot-skill needs a number from 0 to 1", std::nullopt;
      c.botSkill = f;
    } else if (a == "--record" || a == "--replay") {
      const char* v = value("a file");
      if (!v) return std::nullopt;
      (a == "--record" ? c.record : c.replay) = v;
    } else if (a == "--replay-any-build") {
      c.replayAnyBuild = true;
    } else if (a == "--help" || a == "-h") {
      c.help = true;
    } else {
      *error = "unknown option " + std::string(a) + " (see --help)";
      return std::nullopt;
    }
  }
  // An empty path means that the option was not given.
  if (!c.record.empty() && !c.replay.empty()) return *error = "--record and --replay do not go together", std::nullopt;
  // A recording holds its console lines: a replay runs them itself.
  if (!c.replay.empty() && !c.exec.empty()) return *error = "--replay runs the recorded console lines; drop --exec", std::nullopt;
  return c;
}
