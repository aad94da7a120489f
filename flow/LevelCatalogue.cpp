#include "flow/LevelCatalogue.h"

#include <array>

#include "contracts/TextParse.h"

namespace {

// The time limit in minutes equals the kills term in every row: the results
// panel works out the time a won mission took as kills x 60 minus what is
// left on the countdown. Level 23's reward text is one short of its real top
// payout (8900); it is shown as written.
constexpr std::array<LevelRow, 24> kLevels = {{
    {"2:00", "KILL 2 TERRORISTS.", "1000 ~ 1200", "KILLS: 2", "HEADSHOTS: 1", "TIME: 100S"},
    {"3:00", "KILL 3 TERRORISTS.", "1500 ~ 1700", "KILLS: 3", "HEADSHOTS: 1", "TIME: 150S"},
    {"3:00", "KILL 3 TERRORISTS.", "1500 ~ 1700", "KILLS: 3", "HEADSHOTS: 1", "TIME: 140S"},
    {"3:00", "KILL 3 TERRORISTS.", "1500 ~ 1700", "KILLS: 3", "HEADSHOTS: 1", "TIME: 130S"},
    {"4:00", "KILL 4 TERRORISTS.", "2000 ~ 2200", "KILLS: 4", "HEADSHOTS: 1", "TIME: 200S"},
    {"4:00", "KILL 4 TERRORISTS.", "2000 ~ 2300", "KILLS: 4", "HEADSHOTS: 2", "TIME: 190S"},
    {"4:00", "KILL 4 TERRORISTS.", "2000 ~ 2300", "KILLS: 4", "HEADSHOTS: 2", "TIME: 180S"},
    {"5:00", "KILL 5 TERRORISTS.", "2500 ~ 2800", "KILLS: 5", "HEADSHOTS: 2", "TIME: 250S"},
    {"5:00", "KILL 5 TERRORISTS.", "2500 ~ 2800", "KILLS: 5", "HEADSHOTS: 2", "TIME: 240S"},
    {"6:00", "KILL 6 TERRORISTS.", "3000 ~ 3300", "KILLS: 6", "HEADSHOTS: 2", "TIME: 300S"},
    {"6:00", "KILL 6 TERRORISTS.", "3000 ~ 3300", "KILLS: 6", "HEADSHOTS: 2", "TIME: 280S"},
    {"7:00", "KILL 7 TERRORISTS.", "3500 ~ 3900", "KILLS: 7", "HEADSHOTS: 3", "TIME: 350S"},
    {"7:00", "KILL 7 TERRORISTS.", "3500 ~ 3900", "KILLS: 7", "HEADSHOTS: 3", "TIME: 330S"},
    {"8:00", "KILL 8 TERRORISTS.", "4000 ~ 4500", "KILLS: 8", "HEADSHOTS: 4", "TIME: 400S"},
    {"8:00", "KILL 8 TERRORISTS.", "4000 ~ 4500", "KILLS: 8", "HEADSHOTS: 4", "TIME: 380S"},
    {"9:00", "KILL 9 TERRORISTS.", "4500 ~ 5000", "KILLS: 9", "HEADSHOTS: 4", "TIME: 450S"},
    {"10:00", "KILL 10 TERRORISTS.", "5000 ~ 5500", "KILLS: 10", "HEADSHOTS: 4", "TIME: 500S"},
    {"11:00", "KILL 11 TERRORISTS.", "5500 ~ 6100", "KILLS: 11", "HEADSHOTS: 5", "TIME: 550S"},
    {"12:00", "KILL 12 TERRORISTS.", "6000 ~ 6600", "KILLS: 12", "HEADSHOTS: 5", "TIME: 600S"},
    {"13:00", "KILL 13 TERRORISTS.", "6500 ~ 7200", "KILLS: 13", "HEADSHOTS: 6", "TIME: 650S"},
    {"14:00", "KILL 14 TERRORISTS.", "7000 ~ 7700", "KILLS: 14", "HEADSHOTS: 6", "TIME: 700S"},
    {"15:00", "KILL 15 TERRORISTS.", "7500 ~ 8300", "KILLS: 15", "HEADSHOTS: 7", "TIME: 750S"},
    {"16:00", "KILL 16 TERRORISTS.", "8000 ~ 8700", "KILLS: 16", "HEADSHOTS: 8", "TIME: 800S"},
    {"16:00", "KILL 16 TERRORISTS.", "8000 ~ 9100", "KILLS: 16", "HEADSHOTS: 10", "TIME: 800S"},
}};

// What follows the first colon and the blank after it; nullopt when the
// text is too short to hold that.
std::optional<std::string_view> AfterColonAndBlank(std::string_view term) {
  const size_t colon = term.find(':');
  if (colon == std::string_view::npos || colon + 2 > term.size()) return std::nullopt;
  return term.substr(colon + 2);
}

}  // namespace

const LevelRow* LevelCatalogue::Row(int level) {
  if (level < kFirstLevel || level > kLastLevel) return nullptr;
  return &kLevels[size_t(level - kFirstLevel)];
}

std::optional<std::string_view> LevelCatalogue::TimeLimit(int level) {
  const LevelRow* row = Row(level);
  if (!row) return std::nullopt;
  return row->timeLimit;
}

std::optional<int> LevelCatalogue::ParseCountTerm(std::string_view term) {
  auto rest = AfterColonAndBlank(term);
  if (!rest) return std::nullopt;
  return TextParse::Int(*rest);
}

std::optional<int> LevelCatalogue::ParseTimeTerm(std::string_view term) {
  auto rest = AfterColonAndBlank(term);
  if (!rest || rest->size() < 3) return std::nullopt;
  return TextParse::Int(rest->substr(0, 3));
}
