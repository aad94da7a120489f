/*
 * Turns tagged text into a flat list of runs, each with one colour, weight, slant and size.
 * ParseMarkup walks the text once, hands every '<' to ReadTag and keeps a stack of styles whose
 * top describes the characters being gathered. ReadTag passes colour values on to ParseColor,
 * which reads hex digits or searches the name table. PlainText goes through the same parser, so
 * both agree on what counts as a tag.
 */
#include "engine/ui/Markup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {

namespace {

struct NamedColor {
  const char* name;
  Color color;
};

// The names the game's log lines and texts use, with their usual values.
const NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 1}},           {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},             {"green", {0, 0.5f, 0, 1}},
    {"lime", {0, 1, 0, 1}},            {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.647f, 0, 1}},
    {"cyan", {0, 1, 1, 1}},            {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},         {"fuchsia", {1, 0, 1, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},   {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}}, {"purple", {0.5f, 0, 0.5f, 1}},
    {"navy", {0, 0, 0.5f, 1}},         {"maroon", {0.5f, 0, 0, 1}},
    {"olive", {0.5f, 0.5f, 0, 1}},     {"teal", {0, 0.5f, 0.5f, 1}},
    {"silver", {0.75f, 0.75f, 0.75f, 1}}, {"darkblue", {0, 0, 0.545f, 1}},
    {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
};

// Gives 0 to 15, or -1 for a character that is no hex digit; ParseColor rejects the whole value on
// a negative result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative values, which bytes of UTF-8 text
  // have where char is signed.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class TagKind { Color, Bold, Italic, Size };

// An entry holds the complete style, not just what its tag changed, so the top of the stack alone
// styles the text and popping restores the style beneath.
struct Style {
  TagKind kind;  // the tag that pushed this style
  Color color;
  bool bold;
  bool italic;
  float size;
};

// One parsed tag at text[pos] == '<'; nullopt when it is not well formed.
struct Tag {
  bool closing = false;
  TagKind kind = TagKind::Color;
  Color color;
  float size = 0;
  size_t length = 0;
};

std::optional<Tag> ReadTag(std::string_view text, size_t pos) {
  // The first '>' ends the tag, whatever stands between. In "a < b <i>" the body read at the first
  // '<' is " b <i", which matches no name, so that '<' becomes text and the later one gets its own
  // try.
  const size_t end = text.find('>', pos + 1);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(pos + 1, end - pos - 1);
  Tag tag;
  // Counts both brackets: "<b>" at position 0 has its '>' at 2, giving 3.
  tag.length = end - pos + 1;
  if (!body.empty() && body[0] == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  const size_t eq = body.find('=');
  // Without '=' the whole body is the name. Case is ignored but spaces are not trimmed, so "<B>"
  // is a tag and "< b>" is text.
  const std::string name = Lower(body.substr(0, eq));
  const std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
  if (name == "color") {
    tag.kind = TagKind::Color;
    // A closing tag takes no value, so "</color=red>" is not well formed.
    if (tag.closing) return eq == std::string_view::npos ? std::optional(tag) : std::nullopt;
    auto c = ParseColor(value);
    if (!c) return std::nullopt;
    tag.color = *c;
    return tag;
  }
  if (name == "size") {
    tag.kind = TagKind::Size;
    if (tag.closing) return eq == std::string_view::npos ? std::optional(tag) : std::nullopt;
    if (value.empty()) return std::nullopt;
    // strtof needs a terminated string, which a view into the middle of the text is not.
    std::string v(value);
    char* stop = nullptr;
    const float size = std::strtof(v.c_str(), &stop);
    // The number must be followed by nothing or exactly "px": "24" and "24px" pass, while "24em",
    // "px" and "0" are rejected.
    if (stop == v.c_str() || (*stop != '\0' && std::string_view(stop) != "px") || size <= 0) return std::nullopt;
    tag.size = size;
    return tag;
  }
  if ((name == "b" || name == "i") && eq == std::string_view::npos) {
    tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
    return tag;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
  // The length check keeps a lone quote from counting as its own pair and the size minus 2 from
  // wrapping around.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (value.empty()) return std::nullopt;
  if (value[0] == '#') {
    std::string_view hex = value.substr(1);
    int d[8];
    // Stops at eight digits to stay inside d. A longer value still fails, as its length matches
    // neither branch below.
    for (size_t i = 0; i < hex.size() && i < 8; ++i)
      if ((d[i] = HexDigit(hex[i])) < 0) return std::nullopt;
    if (hex.size() == 3 || hex.size() == 4) {
      Color c;
      float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
      // Multiplying by 17 repeats the digit, as the short form means: 8 becomes 136, the same as
      // hex 88, and 15 becomes 255.
      for (size_t i = 0; i < hex.size(); ++i) *ch[i] = float(d[i] * 17) / 255.0f;
      return c;
    }
    if (hex.size() == 6 || hex.size() == 8) {
      Color c;
      float* ch[4] = {&c.r, &c.g, &c.b, &c.a};
      for (size_t i = 0; i < hex.size() / 2; ++i) *ch[i] = float(d[2 * i] * 16 + d[2 * i + 1]) / 255.0f;
      return c;
    }
    return std::nullopt;
  }
  const std::string name = Lower(value);
  for (const auto& n : kNamedColors)
    if (name == n.name) return n.color;
  return std::nullopt;
}

std::vector<TextRun> ParseMarkup(std::string_view text, const Color& base, bool baseBold, float baseSize) {
  std::vector<TextRun> runs;
  // The bottom entry is the base style and is never popped. Its kind is only a filler, which is
  // why the search for an open tag stops one short of the end.
  std::vector<Style> stack{{TagKind::Color, base, baseBold, false, baseSize}};
  std::string pending;
  // Must run before the stack changes, since the pending characters belong to the style now on
  // top. Text in the same style as the last run is joined to it, so "a<b></b>c" gives the single
  // run "ac".
  auto flush = [&] {
    if (pending.empty()) return;
    const Style& s = stack.back();
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.color == s.color && last.bold == s.bold && last.italic == s.italic && last.size == s.size) {
        last.text += pending;
        pending.clear();
        return;
      }
    }
    runs.push_back({std::move(pending), s.color, s.bold, s.italic, s.size});
    pending.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      pending += text[i++];
      continue;
    }
    auto tag = ReadTag(text, i);
    if (tag && tag->closing) {
      // Close the innermost open tag of this kind; with none open the tag
      // is just text.
      auto it = std::find_if(stack.rbegin(), stack.rend() - 1, [&](const Style& s) { return s.kind == tag->kind; });
      // Dropping the tag sends its '<' down the plain text path at the end of the loop.
      if (it == stack.rend() - 1) tag.reset();
      else {
        flush();
        // The base of the next reverse iterator points at the found entry itself. Tags opened
        // inside it go too: after "<b><i>x</b>" the text is neither bold nor italic, and a later
        // "</i>" is shown as text.
        stack.erase(std::next(it).base(), stack.end());
      }
    } else if (tag) {
      flush();
      Style s = stack.back();
      s.kind = tag->kind;
      switch (tag->kind) {
        case TagKind::Color:
          s.color = tag->color;
          // Scaled by the base alpha, not by that of the enclosing tag, so nesting does not fade
          // text further: base 0.5 and tag 0.8 give 0.4 at any depth.
          s.color.a *= base.a;
          break;
        case TagKind::Bold: s.bold = true; break;
        case TagKind::Italic: s.italic = true; break;
        case TagKind::Size: s.size = tag->size; break;
      }
      stack.push_back(s);
    }
    if (tag) i += tag->length;
    else pending += text[i++];
  }
  flush();
  return runs;
}

std::string PlainText(std::string_view text) {
  std::string out;
  for (const auto& r : ParseMarkup(text, Color{})) out += r.text;
  return out;
}

}  // namespace engine
