// Console commands given arguments out of range, non-finite or nonsensical:
// each is refused with a message saying what was expected, and nothing in
// the game changes. Earlier, such values were wrapped or passed through.
#include <gtest/gtest.h>

#include <cmath>

#include "MissionWorld.h"
#include "engine/core/Console.h"
#include "engine/input/InputSystem.h"
#include "player/FPSPlayer.h"

namespace {

using flowtest::MissionWorld;

// The output callback throws away what a command prints, so these tests judge the returned result
// alone.
engine::CommandResult Exec(const std::string& line) {
  return engine::Console::Execute(line, [](const std::string&) {});
}

struct Refusal {
  const char* line;
  const char* message;  // a fragment of the error
};

// A refusal also has to ask for no frames and no seconds; otherwise a caller that acts on the run
// length could still advance the game beside the error.
void ExpectAllRefused(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    // All cases share the same checks below, so the trace is what names the failing command line.
    SCOPED_TRACE(c.line);
    const engine::CommandResult r = Exec(c.line);
    EXPECT_FALSE(r.ok) << "accepted";
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    EXPECT_EQ(r.framesToRun, 0);
    EXPECT_EQ(r.secondsToWait, 0);
  }
}

TEST(ConsoleArguments, RunLengthsOutOfRangeOrNotFiniteAreRefused) {
  MissionWorld world;
  // 4294967297 is 2^32 + 1 and becomes 1 when cut to 32 bits. "1e3" is refused although it equals
  // 1000, because a count must be written as a plain integer. 1e309 is beyond the largest double.
  ExpectAllRefused({
      {"frames 4294967297", "expected a frame count 0..5184000"},  // ran one frame
      {"frames 99999999999", "expected a frame count"},            // ran 1.2 billion
      {"frames -1", "expected a frame count"},
      {"frames 1e3", "expected a frame count"},
      {"wait 1e309", "expected seconds"},
      {"wait nan", "expected seconds"},
      {"wait inf", "expected seconds"},
      {"wait -2", "expected seconds"},
      {"wait 100000", "expected seconds 0..86400"},
      {"load 4294967297", "no scene at build index"},
  });
  // The upper bound itself is accepted. It equals the wait limit of 86400 times 60.
  EXPECT_EQ(Exec("frames 5184000").framesToRun, 5184000);
  EXPECT_DOUBLE_EQ(Exec("wait 7200").secondsToWait, 7200);
}

TEST(ConsoleArguments, TimeScaleAndPrefsKeepTheirValueOnBadInput) {
  MissionWorld world;
  // Half speed differs from the 1 a mission starts with, so a reset shows up here as well as an
  // accepted bad value.
  engine::Time().timeScale = 0.5f;
  ExpectAllRefused({
      {"timescale nan", "expected a scale"},
      {"timescale inf", "expected a scale"},
      {"timescale -1", "expected a scale"},
      {"timescale 1e30", "expected a scale 0..100"},
      {"pref int Counter 4294967297", "expected an integer -2147483648..2147483647"},
      {"pref int Counter -2147483649", "expected an integer"},
      {"pref float Volume nan", "expected a finite number"},
      {"pref float Volume 1e39", "expected a finite number"},
  });
  EXPECT_EQ(engine::Time().timeScale, 0.5f);
  // The key must be absent altogether; reading it with a default could hide a stored value.
  EXPECT_FALSE(world.prefs().HasKey("Counter")) << "stored 1 for 4294967297";
  EXPECT_FALSE(world.prefs().HasKey("Volume"));
  // The largest 32-bit integer still goes through, so the refusal begins exactly one above it.
  EXPECT_TRUE(Exec("pref int Counter 2147483647").ok);
  EXPECT_EQ(world.prefs().GetInt("Counter", 0), 2147483647);
}

TEST(ConsoleArguments, CommandsOnTheGameRefuseWhatWouldHurtIt) {
  MissionWorld world;
  // Before any scene is loaded: these dereferenced a missing scene.
  ExpectAllRefused({{"click Play", "no scene is loaded"}});

  engine::InputSystem input;
  input.LoadConfig(std::string(LONGSHOT_CONTENT_DIR) + "/input/input.cfg");
  world.engine->SetService<engine::InputSystem>(&input);
  ASSERT_TRUE(world.Load(1));
  auto* player = world.Get<FPSPlayer>("/Player Root/Player");
  ASSERT_TRUE(player);
  const float hp = player->hitPoints;
  ExpectAllRefused({
      {"damage player -50", "expected an amount of damage >= 0"},  // healed
      {"damage player nan", "expected an amount of damage"},
      {"damage player inf", "expected an amount of damage"},
      {"axis \"Mouse X\" nan", "expected a finite number"},  // the player's position became NaN
      {"axis \"Mouse X\" inf", "expected a finite number"},
      {"teleport nan 0 0", "usage: teleport X Y Z"},
      {"teleport 0 1e39 0", "usage: teleport X Y Z"},
  });
  EXPECT_EQ(player->hitPoints, hp);
  // A bad axis value would do its harm only when the player next moves, so some frames run before
  // the position is checked.
  world.Frames(30);
  const engine::Vec3 p = player->node().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  // A valid amount still hurts, which shows that the refusals above came from their arguments.
  EXPECT_TRUE(Exec("damage player 10").ok);
  EXPECT_LT(player->hitPoints, hp);
  // The input system is declared after the world and so is destroyed first; the engine must let go
  // of the pointer before that.
  world.engine->SetService<engine::InputSystem>(nullptr);
}

}  // namespace
