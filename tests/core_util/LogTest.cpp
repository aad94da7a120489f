/*
 * Checks how rich-text tags are stripped or turned into terminal escapes, and how log lines reach
 * a sink or the standard streams. The RichText tests call the two conversion functions directly.
 * The Log tests send lines through engine::Log, reading them back from a LogCapture or from
 * gtest's captured stdout and stderr.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "TestSupport.h"
#include "engine/core/Log.h"

namespace {

using engine::LogLevel;

struct MarkupCase {
  const char* input;
  const char* stripped;
};

TEST(RichText, StripsKnownTagsAndKeepsMalformedOnes) {
  // Tags are judged one by one: after "<color=notacolour>" the opening tag stays as typed, but its
  // closing tag is still removed. In "<<b>x</b>>" only the inner pair goes, which leaves "<x>".
  const MarkupCase cases[] = {
      {"<color=red>LocationDamage:</color> NPC body part hit", "LocationDamage: NPC body part hit"},
      {"<color=orange>PrefStore:</color> x", "PrefStore: x"},
      {"<color=RED>a</color>", "a"},
      {"<color=grey>a</color><color=gray>b</color><color=lime>c</color>", "abc"},
      {"<color=#FF8000>a</color><color=#ff800080>b</color>", "ab"},
      {"<color=\"yellow\">a</color>", "a"},
      {"<b>bold</b> <i>italic</i> <size=14>big</size> <size=1.5>x</size> <size=120%>y</size>",
       "bold italic big x y"},
      {"<color=red><b>nested</b></color>", "nested"},
      // Malformed or unknown: kept as typed.
      {"<color=>x", "<color=>x"},
      {"<color=notacolour>x</color>", "<color=notacolour>x"},
      {"<color=#12345>x", "<color=#12345>x"},
      {"<color=#GG0000>x", "<color=#GG0000>x"},
      {"<color=red", "<color=red"},
      {"<size=big>x", "<size=big>x"},
      {"<size=>x", "<size=>x"},
      {"<u>x</u>", "<u>x</u>"},
      {"a < b > c", "a < b > c"},
      {"<<b>x</b>>", "<x>"},
      {"<", "<"},
      {"", ""},
      {"plain text", "plain text"},
  };
  for (const MarkupCase& c : cases) EXPECT_EQ(engine::StripRichText(c.input), c.stripped) << "input: " << c.input;
}

TEST(RichText, AnsiHasColoursThatNestAndAlwaysResets) {
  // The sequence 38;2;r;g;b sets a 24-bit text colour and 39 returns to the terminal's default, so
  // red gives 255;0;0.
  EXPECT_EQ(engine::RichTextToAnsi("<color=red>E:</color> x"), "\x1b[38;2;255;0;0mE:\x1b[39m x");
  // Closing an inner colour goes back to the outer one, not to the default.
  EXPECT_EQ(engine::RichTextToAnsi("<color=red>a<color=#00FF00>b</color>c</color>"),
            "\x1b[38;2;255;0;0ma\x1b[38;2;0;255;0mb\x1b[38;2;255;0;0mc\x1b[39m");
  // Bold is one attribute: only the outermost pair switches it.
  EXPECT_EQ(engine::RichTextToAnsi("<b>a<b>b</b>c</b>"), "\x1b[1mabc\x1b[22m");
  // Left open: the terminal is reset at the end of the line.
  EXPECT_EQ(engine::RichTextToAnsi("<i><color=blue>x"), "\x1b[3m\x1b[38;2;0;0;255mx\x1b[0m");
  // A size has no terminal form, so its tags vanish without an escape. The unknown colour stays as
  // text and opens nothing, so no reset follows.
  EXPECT_EQ(engine::RichTextToAnsi("<size=3>x</size> <color=nope>"), "x <color=nope>");
}

TEST(Log, SinkGetsLevelAndStrippedText) {
  coretest::LogCapture capture;
  engine::Log::Info("<color=green>Ads:</color> ready");
  engine::Log::Warning("<b>careful</b>");
  // "<reference>" is not a known tag, so it must reach the sink unchanged while the colour tags
  // around the prefix are removed.
  engine::Log::Error("<color=red>LocationDamage:</color> missing <reference>");
  ASSERT_EQ(capture.lines.size(), 3u);
  EXPECT_EQ(capture.entries[0], std::make_pair(LogLevel::Info, std::string("Ads: ready")));
  EXPECT_EQ(capture.entries[1], std::make_pair(LogLevel::Warning, std::string("careful")));
  EXPECT_EQ(capture.entries[2], std::make_pair(LogLevel::Error, std::string("LocationDamage: missing <reference>")));
}

TEST(Log, DefaultOutputSplitsStreamsAndPrefixesLevels) {
  // Captured streams are not terminals, so the tags must be stripped.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  engine::Log::Info("<color=red>Tag:</color> info line");
  engine::Log::Warning("warn line");
  engine::Log::Error("<i>error</i> line");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  // Info goes to stdout without a prefix; warnings and errors share stderr, in the order they were
  // logged.
  EXPECT_EQ(out, "Tag: info line\n");
  EXPECT_EQ(err, "Warning: warn line\nError: error line\n");
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
  coretest::LogCapture capture;  // the sink itself is not thread-safe; the log must serialise it
  constexpr int kThreads = 8, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) engine::Log::Info("<color=cyan>T" + std::to_string(t) + "</color> line");
    });
  // All threads must be done before the capture is read, since they append to it until then. 8
  // threads with 500 lines each give 4000.
  for (std::thread& th : threads) th.join();
  ASSERT_EQ(capture.lines.size(), static_cast<size_t>(kThreads * kLines));
  // MatchesRegex has to match the whole string, so two lines run together or a line cut short
  // would fail.
  for (const auto& [level, text] : capture.entries) EXPECT_THAT(text, testing::MatchesRegex("T[0-7] line"));
}

}  // namespace
