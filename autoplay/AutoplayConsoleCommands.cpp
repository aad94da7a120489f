// The console's face of the bot: `autoplay on|off|skill S|state|report`
// and `playout [FRAMES]`, which runs the game until the bot has played the
// mission to its end.
#include <cstdio>
#include <string>

#include "autoplay/Autoplay.h"
#include "autoplay/AutoplayBot.h"
#include "contracts/HeadshotTally.h"
#include "contracts/HudText.h"
#include "contracts/PrefKeys.h"
#include "engine/core/Console.h"
#include "engine/core/NumberText.h"

namespace {

using engine::Args;
using engine::CommandResult;
using engine::QueryResult;

constexpr long kDefaultPlayoutFrames = 60L * 60 * 20;  // 20 minutes at 60 fps

// Turns a countdown text into seconds, so "1:45" gives 105. Text that ReadTime can't read counts
// as 0.
int Seconds(const std::string& clock) {
  auto c = HudText::ReadTime(clock);
  return c ? c->minutes * 60 + c->seconds : 0;
}

// The inverse of Seconds, with the seconds padded to two digits: 75 gives "1:15".
std::string Clock(int seconds) {
  char s[16];
  std::snprintf(s, sizeof s, "%d:%02d", seconds / 60, seconds % 60);
  return s;
}

// One line of the campaign's table, read off the HUD and the saved game
// once the mission is over.
QueryResult Report() {
  AutoplayBot* bot = Autoplay::ActiveBot();
  if (!bot) return QueryResult::Fail("no bot plays in this scene (autoplay on, then load 1)");
  const BotMissionView& m = bot->mission();
  const int level = PrefKeys::LevelId.Get();
  const std::string result = m.won() ? "won" : m.lost() ? "lost" : "playing";
  const int limit = Seconds(bot->startTime());
  // The HUD clock counts down, so the time used is the start minus what is left: "2:00" at the
  // start and "0:45" at the end give 120 - 45 = 75, printed as 1:15. The end time stays empty
  // until the mission is decided, and until then the live clock stands in for it.
  const int used = limit - Seconds(bot->endTime().empty() ? m.timeText() : bot->endTime());
  const auto tally = m.tally();
  char line[256];
  std::snprintf(line, sizeof line, "level %d %s time %s limit %s kills %d/%d headshots %d health %d stars %d cash %d",
                level, result.c_str(), Clock(used).c_str(), bot->startTime().c_str(), tally ? tally->killed : 0,
                tally ? tally->total : 0, HeadshotTally::headshotsCounter, m.health().value_or(0),
                PrefKeys::Stars(level), PrefKeys::Cash.Get());
  return QueryResult::Value(line);
}

QueryResult AutoplayQuery(const Args& a) {
  Autoplay::Settings& s = Autoplay::settings();
  const std::string what = a.empty() ? "" : a[0];
  if (what == "on" || what == "off") {
    if (a.size() != 1) return QueryResult::Fail("usage: autoplay on|off");
    // Only the flag changes here; AutoplaySystem makes or drops the bot in its next AfterUpdate.
    s.enabled = what == "on";
    return QueryResult::Value(what);
  }
  if (what == "skill") {
    // Starts from the current skill, so a bare "autoplay skill" prints the value and stores it
    // back unchanged. AutoplaySystem reads the setting when it makes a bot.
    double v = s.skill;
    if (a.size() == 2 && (!engine::ParseFinite(a[1], &v) || v < 0 || v > 1))
      return QueryResult::Fail("autoplay skill takes a number from 0 to 1, got \"" + a[1] + "\"");
    s.skill = float(v);
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", s.skill);
    return QueryResult::Value(text);
  }
  if (what == "report") return Report();
  AutoplayBot* bot = Autoplay::ActiveBot();
  if (what == "state") {
    // The switch is tested before the bot, which can still exist between "autoplay off" and the
    // next AfterUpdate.
    if (!s.enabled) return QueryResult::Value("off");
    return QueryResult::Value(bot ? BotStateName(bot->state()) : "Waiting");
  }
  if (!what.empty()) return QueryResult::Fail("usage: autoplay [on|off|skill [S]|state|report]");
  if (!s.enabled) return QueryResult::Value("off");
  return QueryResult::Value("on " + (bot ? bot->Describe() : std::string("Waiting")));
}

CommandResult Playout(const Args& a) {
  long long frames = kDefaultPlayoutFrames;
  // The upper bound is a day at 60 fps, 5,184,000 frames, which also fits the cast to long below
  // where long has 32 bits.
  if (!a.empty() && !engine::ParseIntIn(a[0], 1LL, 60LL * 60 * 60 * 24, &frames))
    return CommandResult::Fail("expected a frame count, got \"" + a[0] + "\"");
  // With autoplay off the bot is dropped, so the condition below could not come true and the run
  // would just use up its frames.
  if (!Autoplay::settings().enabled) return CommandResult::Fail("autoplay is off (autoplay on)");
  CommandResult r;
  // Looks the bot up afresh at each call instead of capturing it, since the pointer would dangle
  // once AutoplaySystem drops the bot. No bot counts as not done yet.
  r.until = [] {
    const AutoplayBot* bot = Autoplay::ActiveBot();
    return bot && bot->state() == BotState::Done;
  };
  r.untilFrames = long(frames);
  return r;
}

// The variable exists for its initializer, which registers both commands during static
// initialization.
const bool registered = [] {
  engine::Console::RegisterQuery("autoplay", 0, 2,
                                 "autoplay [on|off|skill [S]|state|report] (the player bot: switch, skill, what it does)",
                                 AutoplayQuery);
  engine::Console::Register("playout", 0, 1, "playout [FRAMES] (run until the bot has played the mission to its end)",
                            Playout);
  return true;
}();

}  // namespace
