// The console's view: a long output scrolls with PageUp/PageDown and the
// wheel instead of dropping lines, submitted lines come back with Up/Down,
// and its text stays readable on a small window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RenderTestSupport.h"
#include "engine/render/Batch2D.h"
#include "engine/render/ConsoleOverlay.h"
#include "engine/render/Font.h"
#include "engine/render/Picture.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/ConsoleView.h"

using namespace engine;

namespace {

TEST(ConsoleView, LongOutputScrollsBackAndForth) {
  ConsoleView v;
  v.SetOpen(true);
  v.SetVisibleRows(10);
  std::string help;
  for (int i = 0; i < 40; ++i) help += "line " + std::to_string(i) + (i < 39 ? "\n" : "");
  v.Print(help);
  ASSERT_EQ(v.lines().size(), 40u) << "one row per line, none dropped";
  EXPECT_EQ(v.FirstShown(), 30u) << "the newest lines show";
  v.PageUp();
  EXPECT_EQ(v.FirstShown(), 21u) << "a page back keeps one line of context";
  for (int i = 0; i < 10; ++i) v.PageUp();
  EXPECT_EQ(v.FirstShown(), 0u) << "clamped at the oldest";
  v.Print("new output");  // arriving output does not move what is being read
  EXPECT_EQ(v.FirstShown(), 0u);
  v.Scroll(-3);  // the wheel toward the user
  EXPECT_EQ(v.FirstShown(), 3u);
  for (int i = 0; i < 10; ++i) v.PageDown();
  EXPECT_EQ(v.FirstShown(), 31u);
  EXPECT_EQ(v.scrollBack(), 0);
  v.PageUp();
  v.Type("time");
  v.Submit();
  EXPECT_EQ(v.scrollBack(), 0) << "running a command shows its output";
}

TEST(ConsoleView, HistoryBrowsesSubmittedLinesAndKeepsTheDraft) {
  ConsoleView v;
  v.SetOpen(true);
  for (const char* line : {"load 1", "time", "time", "scene"}) {
    v.Type(line);
    EXPECT_EQ(v.Submit(), line);
  }
  EXPECT_EQ(v.input(), "");
  v.Type("he`lp\x01");
  EXPECT_EQ(v.input(), "help") << "the console key and control characters are not typed";
  v.HistoryUp();
  EXPECT_EQ(v.input(), "scene");
  v.HistoryUp();
  EXPECT_EQ(v.input(), "time") << "a repeated line is kept once";
  v.HistoryUp();
  v.HistoryUp();
  EXPECT_EQ(v.input(), "load 1") << "clamped at the oldest";
  v.HistoryDown();
  v.HistoryDown();
  v.HistoryDown();
  EXPECT_EQ(v.input(), "help") << "past the newest: the line being typed";
  v.Type("é");
  v.Backspace();
  EXPECT_EQ(v.input(), "help") << "backspace takes a whole character";
}

TEST(ConsoleOverlay, TextIsReadableAtPhoneSizeAndScalesWithTheWindow) {
  FontSet fonts;
  if (!fonts.mono()) GTEST_SKIP() << "no system mono font";
  PictureLibrary pictures{rendertest::TempDir("console").path};
  UIRenderer ui(pictures, fonts);
  ConsoleView v;
  v.SetOpen(true);
  for (int i = 0; i < 100; ++i) v.Print("Wy line " + std::to_string(i));
  // Capital letters' height in pixels, and the rows shown, for a window height.
  auto measure = [&](Vec2 screen, int* rows) {
    ConsoleOverlay overlay(v);
    Batch2D out;
    overlay.Draw(ui, screen, out);
    *rows = v.visibleRows();
    float tallest = 0;  // of the glyph quads only
    const auto& vx = out.vertices();
    const auto& ix = out.indices();
    for (const DrawCommand2D& c : out.commands())
      for (uint32_t i = c.firstIndex; c.sdf && i < c.firstIndex + c.indexCount; i += 6)
        tallest = std::max(tallest, vx[ix[i] + 2].y - vx[ix[i]].y);
    return tallest;
  };
  int smallRows = 0, bigRows = 0;
  const float small = measure({800, 480}, &smallRows);
  const float big = measure({1920, 1080}, &bigRows);
  EXPECT_GE(small, 14.0f) << "glyphs at 800x480";
  EXPECT_GT(big, small * 1.4f);
  EXPECT_GE(smallRows, 8) << "enough output to read at 800x480";
}

}  // namespace
