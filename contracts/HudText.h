#pragma once
// The forms of the mission HUD's read-outs. They are data as well as
// pictures: the HUD writes them and the mission controller and the results
// panel read them back, so both sides go through this one codec.
//   time     "M:SS"  (2:00, 1:59, 0:09)
//   health   "N%"    (hit points rounded half to even)
//   targets  "K/T"   (killed of the level's total)
// Writers build in a stack buffer and assign, so rewriting a read-out every
// frame costs no heap traffic once the text has its capacity.
#include <optional>
#include <string>
#include <string_view>

namespace HudText {

struct Clock {
  int minutes = 0;
  int seconds = 0;
};
struct Tally {
  int killed = 0;
  int total = 0;
};

inline constexpr std::string_view kTimeUp = "0:00";

void WriteTime(std::string& out, Clock time);
void WriteHealth(std::string& out, float hitPoints);
void WriteTally(std::string& out, Tally tally);
// "K/T" for the ammunition read-out too (rounds in the magazine / spare).
void WritePair(std::string& out, int left, int right);

std::optional<Clock> ReadTime(std::string_view text);
std::optional<int> ReadHealth(std::string_view text);  // the whole number before the first "%"
std::optional<Tally> ReadTally(std::string_view text);
bool TimeIsUp(std::string_view text);

}  // namespace HudText
