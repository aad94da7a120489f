// The level tables and the star terms record rebuilt from the term texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "flow/LevelCatalogue.h"
#include "flow/LevelSelection.h"
#include "flow/TextParse.h"
#include "MissionWorld.h"

namespace {

// The selection screen's five term fields, on nodes of a throwaway scene.
struct TermFields {
  // The order of these members matters: Make creates nodes in the scene, so the scene must be
  // initialised before the five fields that call it.
  engine::Engine engine{engine::Engine::Options{}};
  engine::Scene scene{"terms", 0};
  engine::Text* objective = Make("Objective");
  engine::Text* reward = Make("Reward");
  engine::Text* kills = Make("Kills");
  engine::Text* headshots = Make("Headshots");
  engine::Text* time = Make("Time");

  engine::Text* Make(const char* name) { return scene.CreateNode(name)->AddComponent<engine::Text>(); }
  // The order here has to match the fields of StarTermTexts. All five have the same type, so the
  // compiler would not notice a swap.
  StarTermTexts Texts() const { return {objective, reward, kills, headshots, time}; }
};

TEST(LevelCatalogue, ShowingALevelWritesItsTextsAndRebuildsTheStarTerms) {
  struct Case {
    int level;
    const char* objective;
    const char* reward;
    int kills, headshots, seconds;
  };
  const Case cases[] = {
      {1, "KILL 2 TERRORISTS.", "1000 ~ 1200", 2, 1, 100},
      {24, "KILL 16 TERRORISTS.", "8000 ~ 9100", 16, 10, 800},
      {23, "KILL 16 TERRORISTS.", "8000 ~ 8700", 16, 8, 800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TermFields f;
    // One call does both steps: it fills the five fields, then sets the static star record from
    // the kills, headshots and time texts. That record is shared by the tests, so each one calls
    // this before reading it.
    LevelSelection::SetStarTerms(c.level, f.Texts());
    EXPECT_EQ(f.objective->text, c.objective);
    EXPECT_EQ(f.reward->text, c.reward);
    EXPECT_EQ(LevelSelection::starKills, c.kills);
    EXPECT_EQ(LevelSelection::starHeadshots, c.headshots);
    EXPECT_EQ(LevelSelection::starTime, c.seconds);
  }
}

TEST(LevelCatalogue, ALevelOutsideTheCampaignLeavesTheTextsAndRereadsThem) {
  // 0 and 25 are the nearest values outside the campaign's levels 1 to 24.
  for (int level : {0, 25, -1}) {
    SCOPED_TRACE("level " + std::to_string(level));
    TermFields f;
    // Level 7 fills the fields first, so the later call has known texts to leave alone.
    LevelSelection::SetStarTerms(7, f.Texts());
    // Someone has since edited the fields; the record follows the fields.
    f.kills->text = "KILLS: 9";
    f.headshots->text = "HEADSHOTS: 3";
    f.time->text = "TIME: 420S";
    // The objective and reward stay as level 7 wrote them, while the record takes 9, 3 and 420
    // from the edited fields.
    LevelSelection::SetStarTerms(level, f.Texts());
    EXPECT_EQ(f.objective->text, "KILL 4 TERRORISTS.");
    EXPECT_EQ(f.reward->text, "2000 ~ 2300");
    EXPECT_EQ(f.kills->text, "KILLS: 9");
    EXPECT_EQ(LevelSelection::starKills, 9);
    EXPECT_EQ(LevelSelection::starHeadshots, 3);
    EXPECT_EQ(LevelSelection::starTime, 420);
    EXPECT_FALSE(LevelCatalogue::TimeLimit(level).has_value());
  }
}

TEST(LevelCatalogue, UnreadableTermsGiveZeroInsteadOfFailing) {
  flowtest::LogCapture log;
  TermFields f;
  // A real level comes first so that the record holds its values, and the zeros below must have
  // been written by the second call.
  LevelSelection::SetStarTerms(5, f.Texts());
  // These are three different ways to fail: no text at all, no colon, and a colon with nothing
  // behind it.
  f.kills->text = "";
  f.headshots->text = "no colon";
  f.time->text = "TIME:";
  LevelSelection::SetStarTerms(0, f.Texts());
  EXPECT_EQ(LevelSelection::starKills, 0);
  EXPECT_EQ(LevelSelection::starHeadshots, 0);
  EXPECT_EQ(LevelSelection::starTime, 0);
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "headshots text \"no colon\" holds no star term"));

  // Missing fields are reported, not dereferenced.
  LevelSelection::SetStarTerms(3, StarTermTexts{});
  EXPECT_EQ(LevelSelection::starKills, 0);
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "no kills text"));
}

// A count is everything after the colon and one skipped character, and it must be a whole integer,
// so "100S" is no count. A time is exactly three characters from the same place, so "50S" fails on
// its letter and "50" is too short, while "1234S" is cut to 123.
TEST(LevelCatalogue, TermParsingRules) {
  struct Case {
    const char* text;
    std::optional<int> count;  // ParseCountTerm
    std::optional<int> time;   // ParseTimeTerm
  };
  const Case cases[] = {
      {"KILLS: 2", 2, std::nullopt},
      {"HEADSHOTS: 10", 10, std::nullopt},
      {"TIME: 100S", std::nullopt, 100},
      {"TIME: 800S", std::nullopt, 800},
      // Three characters after ": ", whatever follows them.
      {"TIME: 1234S", std::nullopt, 123},
      {"TIME: 50S", std::nullopt, std::nullopt},
      {"TIME: 50", 50, std::nullopt},
      // The blank after the colon is skipped unread, so without it the first
      // digit is lost.
      {"KILLS:12", 2, std::nullopt},
      {"KILLS 2", std::nullopt, std::nullopt},
      {"KILLS:", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LevelCatalogue::ParseCountTerm(c.text), c.count);
    EXPECT_EQ(LevelCatalogue::ParseTimeTerm(c.text), c.time);
  }
}

// The whole text has to be one number: blanks around it and a single sign are allowed, trailing
// letters are not. A value too large for an int gives no result and is not wrapped.
TEST(LevelCatalogue, PlainIntegerRules) {
  EXPECT_EQ(TextParse::Int("42"), 42);
  EXPECT_EQ(TextParse::Int(" -7 "), -7);
  EXPECT_EQ(TextParse::Int("+3"), 3);
  EXPECT_EQ(TextParse::Int(""), std::nullopt);
  EXPECT_EQ(TextParse::Int("4a"), std::nullopt);
  EXPECT_EQ(TextParse::Int("+-3"), std::nullopt);
  EXPECT_EQ(TextParse::Int("99999999999"), std::nullopt);
}

// The results panel takes a won mission's time as kills x 60 minus what is
// left on the clock, so every time limit must be the kills term in minutes.
TEST(LevelCatalogue, EveryRowKeepsTheTableRules) {
  // Both bounds are real levels, so the loop includes the last one.
  for (int level = LevelCatalogue::kFirstLevel; level <= LevelCatalogue::kLastLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const LevelRow* row = LevelCatalogue::Row(level);
    ASSERT_NE(row, nullptr);
    const int kills = *LevelCatalogue::ParseCountTerm(row->kills);
    const int headshots = *LevelCatalogue::ParseCountTerm(row->headshots);
    ASSERT_TRUE(LevelCatalogue::ParseTimeTerm(row->time).has_value());

    EXPECT_EQ(row->timeLimit, std::to_string(kills) + ":00");
    EXPECT_EQ(row->objective, "KILL " + std::to_string(kills) + " TERRORISTS.");
    // The range runs from 500 per kill to that sum plus 100 per headshot and another 100. Level 1
    // has 2 kills and 1 headshot: 1000 up to 1000 + 100 + 100 = 1200.
    const std::string reward =
        std::to_string(kills * 500) + " ~ " + std::to_string(kills * 500 + headshots * 100 + 100);
    // With 16 kills and 8 headshots the formula gives 8000 + 800 + 100 = 8900, but this row reads
    // 8700. The second check fails if the row is ever brought into line, so that this exception
    // gets removed too.
    if (level == 23) {
      EXPECT_EQ(row->reward, "8000 ~ 8700") << "level 23 is shown one short of its top payout";
      EXPECT_NE(row->reward, reward);
    } else {
      EXPECT_EQ(row->reward, reward);
    }
  }
  EXPECT_EQ(LevelCatalogue::Row(0), nullptr);
  EXPECT_EQ(LevelCatalogue::Row(25), nullptr);
}

TEST(LevelCatalogue, NeighbouringRowsDifferOnlyWhereTheyShould) {
  const LevelRow& l2 = *LevelCatalogue::Row(2);
  // Levels 3 and 4 repeat level 2 in everything but the star time, which drops by 10 seconds per
  // level.
  for (int level : {3, 4}) {
    const LevelRow& l = *LevelCatalogue::Row(level);
    EXPECT_EQ(l.timeLimit, l2.timeLimit);
    EXPECT_EQ(l.objective, l2.objective);
    EXPECT_EQ(l.reward, l2.reward);
    EXPECT_EQ(l.kills, l2.kills);
    EXPECT_EQ(l.headshots, l2.headshots);
  }
  EXPECT_EQ(l2.time, "TIME: 150S");
  EXPECT_EQ(LevelCatalogue::Row(3)->time, "TIME: 140S");
  EXPECT_EQ(LevelCatalogue::Row(4)->time, "TIME: 130S");

  // The last two levels share kills, time limit and star time; only the headshots term and the
  // reward that depends on it differ.
  const LevelRow& l23 = *LevelCatalogue::Row(23);
  const LevelRow& l24 = *LevelCatalogue::Row(24);
  EXPECT_EQ(l23.timeLimit, l24.timeLimit);
  EXPECT_EQ(l23.kills, l24.kills);
  EXPECT_EQ(l23.time, l24.time);
  EXPECT_NE(l23.reward, l24.reward);
  EXPECT_EQ(l23.headshots, "HEADSHOTS: 8");
  EXPECT_EQ(l24.headshots, "HEADSHOTS: 10");
}

}  // namespace
