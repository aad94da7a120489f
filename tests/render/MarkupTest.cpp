/*
 * Checks how tagged text is split into runs that each carry a colour, bold and italic flags and a
 * size. The table feeds ParseMarkup one string at a time with opaque white as the base colour and
 * compares the runs in order. Separate tests cover alpha scaling, PlainText, which strips the
 * tags, and ParseColor on its own. Throughout, a tag that can't be understood has to survive as
 * literal text.
 */
#include <gtest/gtest.h>

#include "engine/ui/Markup.h"

using namespace engine;

namespace {

struct Expect {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  // Stays 0 for a run outside any size tag, so a row needs to give it only when it expects one.
  float size = 0;
};

struct MarkupCase {
  const char* what;
  const char* input;
  std::vector<Expect> runs;
};

const Color kWhite{1, 1, 1, 1};
// The green of #FF7800FF: hex 78 is 120.
const Color kOrange{1, 120 / 255.0f, 0, 1};
const Color kRed{1, 0, 0, 1};

class MarkupCases : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupCases, SplitsIntoStyledRuns) {
  const MarkupCase& c = GetParam();
  const auto runs = ParseMarkup(c.input, kWhite);
  // Has to stop the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(runs.size(), c.runs.size()) << c.what;
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(i));
    EXPECT_EQ(runs[i].text, c.runs[i].text);
    EXPECT_NEAR(runs[i].color.r, c.runs[i].color.r, 1e-3);
    EXPECT_NEAR(runs[i].color.g, c.runs[i].color.g, 1e-3);
    EXPECT_NEAR(runs[i].color.b, c.runs[i].color.b, 1e-3);
    EXPECT_NEAR(runs[i].color.a, c.runs[i].color.a, 1e-3);
    EXPECT_EQ(runs[i].bold, c.runs[i].bold);
    EXPECT_EQ(runs[i].italic, c.runs[i].italic);
    EXPECT_EQ(runs[i].size, c.runs[i].size);
  }
}

// In the nesting case the inner closing tag brings back red, not the base white, and bold lasts
// until its own closing tag. A rejected tag does not split the text: it, its contents and its
// closing tag come back as one run.
INSTANTIATE_TEST_SUITE_P(
    Markup, MarkupCases,
    ::testing::Values(
        MarkupCase{"plain text is one run in the base colour", "Level 3", {{"Level 3", kWhite}}},
        // The results panel writes kills this way.
        MarkupCase{"hex colour with alpha", "<color=#FF7800FF>5</color>/4", {{"5", kOrange}, {"/4", kWhite}}},
        MarkupCase{"six-digit hex", "<color=#00FF00>ok</color>", {{"ok", {0, 1, 0, 1}}}},
        MarkupCase{"named colour, any case", "<color=RED>LocationDamage:</color> hit",
                   {{"LocationDamage:", kRed}, {" hit", kWhite}}},
        MarkupCase{"translucent colour", "<color=#FFFFFF80>x</color>", {{"x", {1, 1, 1, 128 / 255.0f}}}},
        MarkupCase{"nesting restores the outer style",
                   "a<color=red>b<b>c<color=#0000FF>d</color>e</b>f</color>g",
                   {{"a", kWhite},
                    {"b", kRed},
                    {"c", kRed, true},
                    {"d", {0, 0, 1, 1}, true},
                    {"e", kRed, true},
                    {"f", kRed},
                    {"g", kWhite}}},
        MarkupCase{"italic and size", "<i>x</i><size=40>y</size>", {{"x", kWhite, false, true}, {"y", kWhite, false, false, 40}}},
        MarkupCase{"an unclosed tag runs to the end", "<color=red>open", {{"open", kRed}}},
        MarkupCase{"an unknown colour name stays as text", "<color=sparkly>x</color>", {{"<color=sparkly>x</color>", kWhite}}},
        MarkupCase{"a bad hex stays as text", "<color=#12>x", {{"<color=#12>x", kWhite}}},
        MarkupCase{"an unknown tag stays as text", "<blink>x</blink>", {{"<blink>x</blink>", kWhite}}},
        MarkupCase{"a tag without '>' stays as text", "5 <color=red and more", {{"5 <color=red and more", kWhite}}},
        MarkupCase{"a closing tag with nothing open stays as text", "a</color>b", {{"a</color>b", kWhite}}},
        MarkupCase{"a lone '<' is text", "1 < 2", {{"1 < 2", kWhite}}},
        MarkupCase{"a bad size stays as text", "<size=big>x</size>", {{"<size=big>x</size>", kWhite}}}));

TEST(Markup, TagColourAlphaIsScaledByTheWidgetsAlpha) {
  // A fading text fades its coloured words with it.
  const auto runs = ParseMarkup("<color=#FF0000FF>x</color>", Color{1, 1, 1, 0.5f});
  ASSERT_EQ(runs.size(), 1u);
  // The tag's alpha of 1 times the base alpha of 0.5.
  EXPECT_FLOAT_EQ(runs[0].color.a, 0.5f);
}

TEST(Markup, PlainTextDropsOnlyWellFormedTags) {
  // The colour tags go but the unknown one is kept, matching what ParseMarkup leaves as text.
  EXPECT_EQ(PlainText("<color=#FF7800FF>3</color>/4 <bogus>"), "3/4 <bogus>");
}

TEST(Markup, ParseColorForms) {
  auto c = ParseColor("#F80");
  ASSERT_TRUE(c);
  // Each digit of the short form is doubled, so 8 becomes hex 88, which is 136.
  EXPECT_FLOAT_EQ(c->g, 136 / 255.0f);
  EXPECT_FALSE(ParseColor("#GG0000"));
  EXPECT_FALSE(ParseColor(""));
  // Quotes around a colour name are accepted.
  EXPECT_TRUE(ParseColor("\"yellow\""));
}

}  // namespace
