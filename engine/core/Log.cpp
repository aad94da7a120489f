#include "engine/core/Log.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

namespace {

struct Rgb {
  unsigned char r, g, b;
};

struct NamedColor {
  std::string_view name;
  Rgb rgb;
};

// The names the game's texts use, with the usual web values.
constexpr std::array<NamedColor, 24> kNamedColors{{
    {"red", {0xff, 0x00, 0x00}},       {"green", {0x00, 0x80, 0x00}},
    {"blue", {0x00, 0x00, 0xff}},      {"yellow", {0xff, 0xff, 0x00}},
    {"orange", {0xff, 0xa5, 0x00}},    {"white", {0xff, 0xff, 0xff}},
    {"black", {0x00, 0x00, 0x00}},     {"grey", {0x80, 0x80, 0x80}},
    {"gray", {0x80, 0x80, 0x80}},      {"cyan", {0x00, 0xff, 0xff}},
    {"aqua", {0x00, 0xff, 0xff}},      {"magenta", {0xff, 0x00, 0xff}},
    {"fuchsia", {0xff, 0x00, 0xff}},   {"lime", {0x00, 0xff, 0x00}},
    {"brown", {0xa5, 0x2a, 0x2a}},     {"darkblue", {0x00, 0x00, 0xa0}},
    {"lightblue", {0xad, 0xd8, 0xe6}}, {"maroon", {0x80, 0x00, 0x00}},
    {"navy", {0x00, 0x00, 0x80}},      {"olive", {0x80, 0x80, 0x00}},
    {"purple", {0x80, 0x00, 0x80}},    {"silver", {0xc0, 0xc0, 0xc0}},
    {"teal", {0x00, 0x80, 0x80}},      {"darkgrey", {0x40, 0x40, 0x40}},
}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Rgb> ParseColor(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value.front() == '#') {
    const std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::array<int, 8> d{};
    for (size_t i = 0; i < hex.size(); ++i)
      if ((d[i] = HexDigit(hex[i])) < 0) return std::nullopt;
    // Alpha has no terminal equivalent; it is accepted and dropped.
    return Rgb{static_cast<unsigned char>(d[0] * 16 + d[1]), static_cast<unsigned char>(d[2] * 16 + d[3]),
               static_cast<unsigned char>(d[4] * 16 + d[5])};
  }
  for (const NamedColor& c : kNamedColors)
    if (EqualsIgnoreCase(value, c.name)) return c.rgb;
  return std::nullopt;
}

bool IsSizeValue(std::string_view v) {
  if (!v.empty() && v.back() == '%') v.remove_suffix(1);
  if (v.empty()) return false;
  bool digits = false, dot = false;
  for (char c : v) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  return digits;
}

enum class TagKind { Color, EndColor, Bold, EndBold, Italic, EndItalic, Size, EndSize };

struct Tag {
  TagKind kind;
  Rgb rgb{};
};

// Recognises one tag in `body` (the text between '<' and '>'). Anything that is
// not exactly one of the supported tags stays in the text as typed.
std::optional<Tag> ParseTag(std::string_view body) {
  if (body == "b") return Tag{TagKind::Bold};
  if (body == "/b") return Tag{TagKind::EndBold};
  if (body == "i") return Tag{TagKind::Italic};
  if (body == "/i") return Tag{TagKind::EndItalic};
  if (body == "/color") return Tag{TagKind::EndColor};
  if (body == "/size") return Tag{TagKind::EndSize};
  if (body.starts_with("color=")) {
    if (auto rgb = ParseColor(body.substr(6))) return Tag{TagKind::Color, *rgb};
    return std::nullopt;
  }
  if (body.starts_with("size=") && IsSizeValue(body.substr(5))) return Tag{TagKind::Size};
  return std::nullopt;
}

// Walks the text, handing plain runs to `onText` and recognised tags to
// `onTag`; both writers below share this so they agree on what a tag is.
template <typename OnText, typename OnTag>
void ScanRichText(std::string_view text, OnText onText, OnTag onTag) {
  size_t runStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    const size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) break;
    // A '<' inside the candidate means this one was a literal; retry from there.
    const size_t nextOpen = text.find('<', i + 1);
    if (nextOpen < close) {
      i = nextOpen;
      continue;
    }
    const auto tag = ParseTag(text.substr(i + 1, close - i - 1));
    if (!tag) {
      i = close + 1;
      continue;
    }
    onText(text.substr(runStart, i - runStart));
    onTag(*tag);
    i = close + 1;
    runStart = i;
  }
  onText(text.substr(runStart));
}

std::string AnsiForeground(Rgb c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%dm", c.r, c.g, c.b);
  return buf;
}

struct LogState {
  std::recursive_mutex mutex;  // recursive: a sink may itself log
  Log::Sink sink;
};

LogState& State() {
  static LogState state;
  return state;
}

// Asked on every line: a stream can be redirected while the game runs, and a
// log line is far rarer than the cost of the check.
bool UseColor(FILE* stream) {
  const char* noColor = std::getenv("NO_COLOR");
  return (noColor == nullptr || *noColor == '\0') && isatty(fileno(stream));
}

std::string_view LevelPrefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "<color=yellow>Warning:</color> ";
    case LogLevel::Error: return "<color=red>Error:</color> ";
  }
  return "";
}

}  // namespace

std::string StripRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ScanRichText(text, [&](std::string_view run) { out.append(run); }, [](const Tag&) {});
  return out;
}

std::string RichTextToAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  std::vector<Rgb> colors;
  int bold = 0, italic = 0;
  bool styled = false;
  auto onTag = [&](const Tag& tag) {
    switch (tag.kind) {
      case TagKind::Color:
        colors.push_back(tag.rgb);
        out += AnsiForeground(tag.rgb);
        styled = true;
        break;
      case TagKind::EndColor:
        if (!colors.empty()) colors.pop_back();
        out += colors.empty() ? std::string("\x1b[39m") : AnsiForeground(colors.back());
        break;
      case TagKind::Bold:
        if (bold++ == 0) out += "\x1b[1m";
        styled = true;
        break;
      case TagKind::EndBold:
        if (bold > 0 && --bold == 0) out += "\x1b[22m";
        break;
      case TagKind::Italic:
        if (italic++ == 0) out += "\x1b[3m";
        styled = true;
        break;
      case TagKind::EndItalic:
        if (italic > 0 && --italic == 0) out += "\x1b[23m";
        break;
      case TagKind::Size:
      case TagKind::EndSize:
        break;
    }
  };
  ScanRichText(text, [&](std::string_view run) { out.append(run); }, onTag);
  // An unclosed tag must not colour whatever the terminal prints next.
  if (styled && (!colors.empty() || bold > 0 || italic > 0)) out += "\x1b[0m";
  return out;
}

namespace Log {

void Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.sink) {
    state.sink(level, StripRichText(message));
    return;
  }
  FILE* stream = level == LogLevel::Info ? stdout : stderr;
  std::string line(LevelPrefix(level));
  line.append(message);
  line = UseColor(stream) ? RichTextToAnsi(line) : StripRichText(line);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stream);
  // Flushed per line so stdout and stderr interleave in the order things happened.
  std::fflush(stream);
}

void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

void SetSink(Sink sink) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
}

}  // namespace Log

}  // namespace engine
