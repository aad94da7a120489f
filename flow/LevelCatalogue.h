#pragma once
// The campaign's fixed tables: for each of the 24 levels the countdown the
// mission starts from and the five texts the level-selection screen shows.
// They are compiled in because they are rules of the game, not content. The
// star requirements are not stored separately: they are parsed back from the
// term texts (see LevelSelection), so the texts are their single source.
#include <optional>
#include <string_view>

struct LevelRow {
  std::string_view timeLimit;  // "M:SS", the HUD countdown's start
  std::string_view objective;
  std::string_view reward;     // display only; no payout reads it
  std::string_view kills;      // "KILLS: N"
  std::string_view headshots;  // "HEADSHOTS: N"
  std::string_view time;       // "TIME: NNNS"
};

class LevelCatalogue {
 public:
  static constexpr int kFirstLevel = 1;
  static constexpr int kLastLevel = 24;

  // Null outside 1..24.
  static const LevelRow* Row(int level);
  static std::optional<std::string_view> TimeLimit(int level);

  // "KILLS: 2" -> 2: the integer after the first colon and the blank after it.
  static std::optional<int> ParseCountTerm(std::string_view term);
  // "TIME: 100S" -> 100: the three characters after the first colon and its
  // blank, as an integer; nullopt when there are not three.
  static std::optional<int> ParseTimeTerm(std::string_view term);
};
