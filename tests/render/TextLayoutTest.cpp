#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Font.h"

using namespace engine;

namespace {

class TextLayout : public ::testing::Test {
 protected:
  static FontSet& Fonts() {
    static FontSet fonts;
    return fonts;
  }
  void SetUp() override {
    if (!Fonts().regular()) GTEST_SKIP() << "DejaVu fonts are not installed (fonts-dejavu-core)";
  }
  std::vector<GlyphQuad> Lay(const std::string& text, UIRect rect, TextAlign align, bool wrap = true) {
    std::vector<GlyphQuad> out;
    TextStyle style{20, align, wrap, 1, 1};
    LayoutText(ParseMarkup(text, Color{}), *Fonts().regular(), *Fonts().bold(), rect, style, out);
    return out;
  }
  static int Lines(const std::vector<GlyphQuad>& q) {
    std::vector<float> tops;
    for (auto& g : q) {
      bool seen = false;
      for (float t : tops) seen |= std::abs(t - g.p1.y) < 8;
      if (!seen) tops.push_back(g.p1.y);
    }
    return int(tops.size());
  }
};

TEST_F(TextLayout, WrapsAtSpacesInsideTheWidthAndBreaksAtNewlines) {
  const UIRect rect{0, 0, 120, 400};
  auto q = Lay("alpha beta gamma delta epsilon", rect, TextAlign::UpperLeft);
  EXPECT_EQ(q.size(), 26u) << "spaces draw nothing";
  EXPECT_GE(Lines(q), 3);
  // Glyph quads carry some of the distance field's margin (4 atlas
  // pixels, 2 at this size) beyond the ink.
  const float margin = 3.5f;
  for (auto& g : q) EXPECT_LE(g.p1.x, rect.width + margin);
  EXPECT_EQ(Lines(Lay("alpha beta gamma delta epsilon", rect, TextAlign::UpperLeft, false)), 1);
  EXPECT_EQ(Lines(Lay("a\nb\nc", rect, TextAlign::UpperLeft)), 3);
  // One word wider than the box is cut rather than spilling over.
  for (auto& g : Lay("Supercalifragilistic", {0, 0, 60, 400}, TextAlign::UpperLeft)) EXPECT_LE(g.p1.x, 60 + margin);
}

// Quads stop short of the field's outer texels, but never inside a
// glyph's dark rim (drawn from 0.36 down, softened by up to 0.12 on text
// drawn at half the bake size): along every quad's border the field reads
// "outside" for both fonts.
TEST_F(TextLayout, GlyphQuadsKeepTheWholeRim) {
  for (const Font* font : {Fonts().regular(), Fonts().bold()}) {
    const Picture& atlas = font->atlas();
    auto at = [&](float u, float v) {
      const int x = std::clamp(int(u * float(atlas.width)), 0, atlas.width - 1);
      const int y = std::clamp(int(v * float(atlas.height)), 0, atlas.height - 1);
      return atlas.pixels[size_t(y) * size_t(atlas.width) + size_t(x)] / 255.0f;
    };
    int glyphs = 0;
    for (uint32_t cp = '!'; cp <= '~'; ++cp) {
      const Glyph& g = font->Get(cp);
      if (g.size.x <= 0) continue;
      ++glyphs;
      const float du = 0.5f / float(atlas.width), dv = 0.5f / float(atlas.height);  // the border's own texels
      float worst = 0;
      for (float t = 0; t <= 1; t += 0.05f) {
        const float u = g.uv0.x + (g.uv1.x - g.uv0.x) * t, v = g.uv0.y + (g.uv1.y - g.uv0.y) * t;
        worst = std::max({worst, at(u, g.uv0.y + dv), at(u, g.uv1.y - dv), at(g.uv0.x + du, v), at(g.uv1.x - du, v)});
      }
      EXPECT_LT(worst, 0.24f) << "'" << char(cp) << "'";
    }
    EXPECT_GT(glyphs, 90);
  }
}

TEST_F(TextLayout, AlignmentPlacesTheBlockInsideTheRectangle) {
  const UIRect rect{100, 100, 400, 200};
  auto left = Lay("100%", rect, TextAlign::UpperLeft);
  auto centre = Lay("100%", rect, TextAlign::MiddleCenter);
  auto right = Lay("100%", rect, TextAlign::LowerRight);
  ASSERT_EQ(left.size(), 4u);
  EXPECT_NEAR(left.front().p0.x, 100, 4);
  EXPECT_LT(left.front().p0.y, 110);
  const float mid = (centre.front().p0.x + centre.back().p1.x) / 2;
  EXPECT_NEAR(mid, 300, 3);
  const float midY = (centre.front().p0.y + centre.front().p1.y) / 2;
  EXPECT_NEAR(midY, 200, 6);
  EXPECT_NEAR(right.back().p1.x, 500, 4);
  EXPECT_GT(right.front().p1.y, 280);
}

TEST_F(TextLayout, MarkupColoursReachTheGlyphsAndUnknownCharactersStillDraw) {
  auto q = Lay("<color=#FF7800FF>5</color>/4", {0, 0, 200, 50}, TextAlign::MiddleLeft);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_NEAR(q[0].color.g, 120 / 255.0f, 1e-3);
  EXPECT_EQ(q[1].color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(Lay("\xE4\xB8\x80", {0, 0, 200, 50}, TextAlign::MiddleLeft).size(), 1u) << "drawn as '?'";
}

}  // namespace
