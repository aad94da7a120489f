/*
 * Turns HUD values into text and parses that text back. Writers append to a stack buffer, then
 * assign the result to the caller's string; readers split at a separator and give nullopt when a
 * number can't be parsed. No state is kept between calls.
 */
#include "contracts/HudText.h"

#include <charconv>

#include "contracts/TextParse.h"
#include "engine/core/Rounding.h"

namespace HudText {

namespace {

struct SmallText {
  char buffer[32];
  char* at = buffer;
  SmallText& Int(int value) {
    // No terminator is written, so `at` alone marks the end. Two ints of up to 11 characters and a
    // one-character separator need 23 of the 32 bytes.
    at = std::to_chars(at, buffer + sizeof buffer, value).ptr;
    return *this;
  }
  SmallText& Str(std::string_view s) {
    for (char c : s)
      if (at < buffer + sizeof buffer) *at++ = c;
    return *this;
  }
  void WriteTo(std::string& out) const { out.assign(buffer, size_t(at - buffer)); }
};

// The two integers either side of the first `separator`.
std::optional<std::pair<int, int>> ReadPair(std::string_view text, char separator) {
  auto before = TextParse::Before(text, separator);
  auto after = TextParse::After(text, separator);
  auto a = before ? TextParse::Int(*before) : std::nullopt;
  auto b = after ? TextParse::Int(*after) : std::nullopt;
  if (!a || !b) return std::nullopt;
  return std::pair{*a, *b};
}

}  // namespace

// Single-digit seconds keep their leading zero: 0:09, 1:05.
void WriteTime(std::string& out, Clock time) {
  SmallText t;
  // Negative seconds get no padding: 1 and -5 give "1:-5".
  t.Int(time.minutes).Str(time.seconds >= 0 && time.seconds < 10 ? ":0" : ":").Int(time.seconds).WriteTo(out);
}

void WriteHealth(std::string& out, float hitPoints) {
  SmallText t;
  // Ties go to the even number: 62.5 gives "62%", 63.5 gives "64%", and 0.4 already shows "0%".
  t.Int(engine::RoundHalfEven(hitPoints)).Str("%").WriteTo(out);
}

void WriteTally(std::string& out, Tally tally) { WritePair(out, tally.killed, tally.total); }

void WritePair(std::string& out, int left, int right) {
  SmallText t;
  t.Int(left).Str("/").Int(right).WriteTo(out);
}

std::optional<Clock> ReadTime(std::string_view text) {
  auto p = ReadPair(text, ':');
  if (!p) return std::nullopt;
  return Clock{p->first, p->second};
}

std::optional<int> ReadHealth(std::string_view text) {
  auto number = TextParse::Before(text, '%');
  return number ? TextParse::Int(*number) : std::nullopt;
}

std::optional<Tally> ReadTally(std::string_view text) {
  auto p = ReadPair(text, '/');
  if (!p) return std::nullopt;
  return Tally{p->first, p->second};
}

// Compares the exact text without parsing, so "00:00" doesn't count.
bool TimeIsUp(std::string_view text) { return text == kTimeUp; }

}  // namespace HudText
