#pragma once
// Logging. Messages may carry the game's rich-text colour tags
// ("<color=red>LocationDamage:</color> ..."); on a terminal they become ANSI
// colours, anywhere else they are stripped. Tests can capture lines.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Replaces the output for tests; the sink receives the message with its tags
// stripped. Pass an empty function to restore the default output.
using Sink = std::function<void(LogLevel, const std::string&)>;
void SetSink(Sink sink);
}  // namespace Log

// "<color=red>x</color>" -> "x"; also removes <b>, <i> and <size=..> tags.
std::string StripRichText(std::string_view text);
// Same tags as ANSI escape sequences for a terminal.
std::string RichTextToAnsi(std::string_view text);

}  // namespace engine
