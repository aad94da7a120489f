#pragma once
// Fonts for the 2D renderer: a signed-distance atlas baked once from a
// TrueType file with stb_truetype, so one atlas draws crisp text at every
// size and scale, on GL and GLES alike. Covers ASCII, Latin-1 and the few
// symbols the game's texts use; anything else draws as '?'.
//
// TextLayout turns markup runs into positioned glyph quads inside a
// rectangle: word wrap, explicit line breaks, the nine alignments.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Picture.h"
#include "engine/ui/Markup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

struct Glyph {
  float advance = 0;         // at bake size, pixels
  Vec2 offset{0};            // top-left of the quad from the pen, pixels (y down)
  Vec2 size{0};              // quad size, pixels
  Vec2 uv0{0}, uv1{0};
};

class Font {
 public:
  // Loads and bakes; false with a message when the file is unusable.
  bool Load(const std::string& ttfFile, std::string* error);
  const Glyph& Get(uint32_t codepoint) const;
  float bakeSize() const { return bakeSize_; }
  float ascent() const { return ascent_; }    // pixels at bake size
  float lineHeight() const { return lineHeight_; }
  const Picture& atlas() const { return atlas_; }
  // The distance (in atlas texels) the SDF's 0..1 range spans, for the
  // shader's edge sharpness.
  float spread() const { return spread_; }

 private:
  std::unordered_map<uint32_t, Glyph> glyphs_;
  Glyph missing_;
  Picture atlas_;
  float bakeSize_ = 40;
  float ascent_ = 0, lineHeight_ = 0;
  float spread_ = 6;
  // Texels of the field drawn past a glyph's edge: its dark rim and the
  // rim's soft fall-off on text drawn at half the bake size.
  static constexpr float kDrawnMargin = 4;
};

// The fonts the UI draws with, loaded on first use from the system's DejaVu
// family. A missing font file is logged and its text is skipped.
class FontSet {
 public:
  const Font* regular();
  const Font* bold();
  const Font* mono();
  static const char* kFontDir;

 private:
  const Font* Load(std::unique_ptr<Font>& slot, bool& tried, const char* file);
  std::unique_ptr<Font> regular_, bold_, mono_;
  bool triedRegular_ = false, triedBold_ = false, triedMono_ = false;
};

struct GlyphQuad {
  const Font* font;
  Vec2 p0, p1;  // window pixels
  Vec2 uv0, uv1;
  Color color;
  bool italic;
};

struct TextStyle {
  float size = 24;  // pixels
  TextAlign align = TextAlign::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1;
  float tagScale = 1;  // window pixels per unit of a <size=N> tag
};

// Decodes one UTF-8 code point at text[i], advancing i (bad bytes give '?').
uint32_t NextCodepoint(std::string_view text, size_t& i);

// Lays out runs into quads; returns the size of the laid-out block.
Vec2 LayoutText(const std::vector<TextRun>& runs, const Font& regular, const Font& bold, const UIRect& rect,
                const TextStyle& style, std::vector<GlyphQuad>& out);

}  // namespace engine
