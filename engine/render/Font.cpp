/*
 * Bakes TrueType glyphs into one distance-field atlas and lays out text runs as quads that point
 * into it. FontSet loads a font at its first request and keeps it. LayoutText decodes the runs
 * with NextCodepoint, measures them by glyph advance, breaks lines, then places quads. Glyph
 * metrics are in pixels at the bake size, so layout multiplies them by the wanted size over
 * bakeSize. Quads hold plain pointers to the fonts, which must outlive them.
 */
#include "engine/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine {

const char* FontSet::kFontDir = "/usr/share/fonts/truetype/dejavu/";

namespace {

std::vector<uint32_t> CharacterSet() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  // Dashes, quotes, bullet, ellipsis, arrows, stars, check and cross marks.
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x2190u, 0x2191u, 0x2192u,
                     0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x2717u, 0x25B6u, 0x25C0u, 0x20ACu})
    cps.push_back(c);
  return cps;
}

}  // namespace

bool Font::Load(const std::string& ttfFile, std::string* error) {
  std::ifstream in(ttfFile, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + ttfFile;
    return false;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    if (error) *error = ttfFile + " is not a TrueType font";
    return false;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, bakeSize_);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = float(asc) * scale;
  // stb gives the descent below the baseline as a negative number, so asc - desc adds the two.
  lineHeight_ = float(asc - desc + gap) * scale;

  const int pad = int(spread_);
  const unsigned char onEdge = 128;
  // The field is 128 on the outline and falls by 128 / 6, about 21, per texel, so it reaches 0 at
  // 6 texels out, which is just the padding each glyph gets.
  const float distScale = 128.0f / spread_;
  const int atlasW = 1024;
  std::vector<uint8_t> pixels(size_t(atlasW) * 512, 0);
  int atlasH = 512;
  int penX = 1, penY = 1, rowH = 0;
  for (uint32_t cp : CharacterSet()) {
    const int gi = stbtt_FindGlyphIndex(&info, int(cp));
    // Index 0 is the font's missing-glyph shape. Leaving such characters out of glyphs_ lets Get
    // answer with '?' instead.
    if (gi == 0 && cp != ' ') continue;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, gi, &adv, &lsb);
    Glyph g;
    g.advance = float(adv) * scale;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, gi, pad, onEdge, distScale, &w, &h, &xoff, &yoff);
    if (sdf && w > 0 && h > 0) {
      if (penX + w + 1 > atlasW) {
        penX = 1;
        penY += rowH + 1;
        rowH = 0;
      }
      // Doubling the height only appends rows: the width is fixed, so pixels already copied keep
      // their index.
      while (penY + h + 1 > atlasH) {
        atlasH *= 2;
        pixels.resize(size_t(atlasW) * size_t(atlasH), 0);
      }
      for (int y = 0; y < h; ++y) std::copy_n(sdf + y * w, w, &pixels[size_t(penY + y) * atlasW + size_t(penX)]);
      // The quad stops short of the field's outer texels: past the dark rim
      // the field only says "outside", and every pixel of a quad is shaded
      // and blended, seen or not.
      const float trim = std::clamp(spread_ - kDrawnMargin, 0.0f, float(std::min(w, h)) / 2);
      g.offset = {float(xoff) + trim, float(yoff) + ascent_ + trim};
      g.size = {float(w) - 2 * trim, float(h) - 2 * trim};
      // With spread_ 6 and a margin of 4, trim is 2: a field 30 texels wide gives a quad 26 wide
      // whose uv starts 2 texels in. The uvs stay in texels until the loop is over, because the
      // atlas may still grow.
      g.uv0 = {float(penX) + trim, float(penY) + trim};
      g.uv1 = {float(penX + w) - trim, float(penY + h) - trim};
      penX += w + 1;
      rowH = std::max(rowH, h);
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    // A space has no field but is stored all the same, for its advance.
    glyphs_[cp] = g;
  }
  atlas_.path = ttfFile;
  atlas_.width = atlasW;
  atlas_.height = atlasH;
  atlas_.channels = 1;
  atlas_.pixels = std::move(pixels);
  for (auto& [cp, g] : glyphs_) {
    g.uv0 /= Vec2(float(atlasW), float(atlasH));
    g.uv1 /= Vec2(float(atlasW), float(atlasH));
  }
  auto q = glyphs_.find('?');
  if (q != glyphs_.end()) missing_ = q->second;
  return true;
}

const Glyph& Font::Get(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? missing_ : it->second;
}

const Font* FontSet::Load(std::unique_ptr<Font>& slot, bool& tried, const char* file) {
  // tried stays set after a failure, so a missing file is looked for and logged once, not at every
  // request.
  if (slot || tried) return slot.get();
  tried = true;
  auto font = std::make_unique<Font>();
  std::string error;
  if (!font->Load(std::string(kFontDir) + file, &error)) {
    Log::Error("<color=red>Font:</color> " + error + "; texts in this font are not drawn (install fonts-dejavu-core)");
    return nullptr;
  }
  slot = std::move(font);
  return slot.get();
}

const Font* FontSet::regular() { return Load(regular_, triedRegular_, "DejaVuSans.ttf"); }
const Font* FontSet::bold() {
  const Font* f = Load(bold_, triedBold_, "DejaVuSans-Bold.ttf");
  return f ? f : regular();
}
const Font* FontSet::mono() {
  const Font* f = Load(mono_, triedMono_, "DejaVuSansMono.ttf");
  return f ? f : regular();
}

uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return '?';
  // The lead byte keeps 5, 4 or 3 bits when 1, 2 or 3 bytes follow. E2 82 AC gives 2, then 0x82,
  // then 0x20AC.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed: the next call starts on it, so a cut-off sequence does
    // not swallow the character after it.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

namespace {

struct Item {
  uint32_t cp;
  const Font* font;
  float scale;  // window pixels per bake pixel
  float size;   // pixel size of this glyph's run
  Color color;
  bool italic;
  float advance;
};

struct Line {
  size_t begin, end;  // items
  float width;
  float height;
  float ascent;
};

}  // namespace

Vec2 LayoutText(const std::vector<TextRun>& runs, const Font& regular, const Font& bold, const UIRect& rect,
                const TextStyle& style, std::vector<GlyphQuad>& out) {
  std::vector<Item> items;
  for (const auto& r : runs) {
    const Font& f = r.bold ? bold : regular;
    // A size from a tag needs tagScale to become window pixels; style.size is in them already.
    const float px = r.size > 0 ? r.size * style.tagScale : style.size;
    const float scale = px / f.bakeSize();
    for (size_t i = 0; i < r.text.size();) {
      const uint32_t cp = NextCodepoint(r.text, i);
      if (cp == '\r') continue;
      const float adv = cp == '\n' ? 0 : f.Get(cp).advance * scale;
      items.push_back({cp, &f, scale, px, r.color, r.italic, adv});
    }
  }

  // Break into lines: at '\n', and (when wrapping) at the last space before
  // the line overflows, or mid-word for a word wider than the rectangle.
  std::vector<Line> lines;
  const float maxWidth = style.wrap ? rect.width : 1e30f;
  size_t begin = 0;
  // The <= gives empty text, and text ending in a line break, an empty last line. A next beyond
  // items.size() ends the loop.
  while (begin <= items.size()) {
    float width = 0;
    size_t i = begin, lastSpace = size_t(-1);
    size_t end = items.size(), next = items.size() + 1;
    for (; i < items.size(); ++i) {
      if (items[i].cp == '\n') {
        end = i;
        next = i + 1;
        break;
      }
      if (items[i].cp == ' ') lastSpace = i;
      // A space does not break a line but may hang past the edge. i > begin keeps at least one
      // glyph on the line; without it a very narrow rectangle would loop for ever. With advances
      // of 10 and a width of 35, "ab cd" overflows at c: the line ends at the space and the next
      // begins at c.
      if (width + items[i].advance > maxWidth + 0.01f && i > begin && items[i].cp != ' ') {
        if (lastSpace != size_t(-1) && lastSpace > begin) {
          end = lastSpace;
          next = lastSpace + 1;
        } else {
          end = i;
          next = i;
        }
        break;
      }
      width += items[i].advance;
    }
    // Starting from the style's own size gives an empty line its height; larger glyphs raise it,
    // smaller ones do not lower it.
    Line line{begin, end, 0, style.size * regular.lineHeight() / regular.bakeSize() * style.lineSpacing,
              style.size * regular.ascent() / regular.bakeSize()};
    for (size_t k = begin; k < end; ++k) {
      line.width += items[k].advance;
      const Item& it = items[k];
      line.height = std::max(line.height, it.size * it.font->lineHeight() / it.font->bakeSize() * style.lineSpacing);
      line.ascent = std::max(line.ascent, it.size * it.font->ascent() / it.font->bakeSize());
    }
    // Spaces at the end of a wrapped line take no room.
    for (size_t k = end; k > begin && items[k - 1].cp == ' '; --k) line.width -= items[k - 1].advance;
    lines.push_back(line);
    if (next > items.size()) break;
    begin = next;
  }

  float total = 0, widest = 0;
  for (const auto& l : lines) {
    total += l.height;
    widest = std::max(widest, l.width);
  }
  const int a = int(style.align);
  // An align of 5 gives h 2 and v 1: right, middle.
  const int h = a % 3, v = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float y = rect.y;
  if (v == 1) y = rect.y + (rect.height - total) * 0.5f;
  if (v == 2) y = rect.y + rect.height - total;
  for (const auto& l : lines) {
    float x = rect.x;
    if (h == 1) x = rect.x + (rect.width - l.width) * 0.5f;
    if (h == 2) x = rect.x + rect.width - l.width;
    // Baseline: the line's tallest ascent below its top.
    const float baseline = y + l.ascent;
    for (size_t k = l.begin; k < l.end; ++k) {
      const Item& it = items[k];
      const Glyph& g = it.font->Get(it.cp);
      if (g.size.x > 0 && it.cp != ' ') {
        // offset.y was baked with the font's ascent added, so the ascent is taken off again to
        // measure from the baseline. Runs of different sizes then stand on one baseline.
        const float top = baseline - it.font->ascent() * it.scale + g.offset.y * it.scale;
        const Vec2 p0{x + g.offset.x * it.scale, top};
        out.push_back({it.font, p0, p0 + g.size * it.scale, g.uv0, g.uv1, it.color, it.italic});
      }
      x += it.advance;
    }
    y += l.height;
  }
  // Nothing is clipped, so this can exceed rect; the quads were added after whatever out already
  // held.
  return {widest, total};
}

}  // namespace engine
