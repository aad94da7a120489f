#pragma once
// Rich-text markup of Text widgets and log lines: <color=#RRGGBB[AA]>,
// <color=name>, <b>, <i> and <size=N>, each closed by its </tag>. Tags nest;
// a tag left open runs to the end of the text. Anything that is not a
// well-formed tag (unknown name, bad colour, a closing tag with nothing open
// to close) stays in the text as written, so a designer sees the typo.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextRun {
  std::string text;  // UTF-8
  Color color;
  bool bold = false;
  bool italic = false;
  float size = 0;  // 0: the widget's own size
};

// Splits text into runs of one style. `base` is the widget's colour and
// style; a colour tag replaces the colour, its alpha scaled by base alpha.
std::vector<TextRun> ParseMarkup(std::string_view text, const Color& base, bool baseBold = false,
                                 float baseSize = 0);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "orange"...).
std::optional<Color> ParseColor(std::string_view value);

// The text without its well-formed tags (what ParseMarkup shows).
std::string PlainText(std::string_view text);

}  // namespace engine
