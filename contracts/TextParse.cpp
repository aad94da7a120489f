/*
 * Turns read-out texts into numbers and cuts them at a separator, without allocating and with
 * nullopt for failure.
 */
#include "contracts/TextParse.h"

#include <charconv>

namespace TextParse {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::optional<int> Int(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars takes a minus but not a plus.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // With the plus gone, "+-7" would otherwise parse as -7.
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // "12a" stops before the end and a value beyond int sets `ec`; both are refused.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The result views the caller's text, so that must outlive it; "/5" cut at '/' gives an empty
// view, not nullopt.
std::optional<std::string_view> Before(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(0, at);
}

std::optional<std::string_view> After(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(at + 1);
}

}  // namespace TextParse
