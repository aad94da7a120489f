#pragma once
// The HUD's texts and the level terms are read back as data (the controller
// parses the targets, time and health read-outs; the selection screen rebuilds
// the star terms from its own fields). These are the plain-integer rules they
// share: optional blanks around an optional sign and decimal digits, nothing
// else, within the int range.
#include <optional>
#include <string_view>

namespace TextParse {

std::optional<int> Int(std::string_view text);

// The text up to (not including) the first `separator`, and the text after
// it; nullopt when the separator does not occur.
std::optional<std::string_view> Before(std::string_view text, char separator);
std::optional<std::string_view> After(std::string_view text, char separator);

}  // namespace TextParse
