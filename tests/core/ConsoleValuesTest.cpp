// Values written from the console into fields, and how scripts wait: text
// that does not fit the field is refused and the field keeps its value; a
// wait the clock can reach always ends, and a halted clock is reported.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Console.h"
#include "engine/core/FieldText.h"
#include "engine/core/ScriptRunner.h"

using namespace engine;
using enginetest::Recorder;
using enginetest::TestWorld;

namespace {

TEST(ConsoleValues, FieldWritesOutOfRangeOrNotFiniteLeaveTheFieldAlone) {
  TestWorld world;
  Node* n = world.scene->CreateNode("A");
  auto* r = n->AddComponent<Recorder>();
  r->mask.bits = 5;
  const struct {
    const char* field;
    const char* value;
  } cases[] = {
      {"count", "4294967297"},  // stored 1
      {"count", "-2147483649"},
      {"count", "1e3"},
      {"speed", "nan"},
      {"speed", "inf"},
      {"speed", "1e39"},
      {"offset", "1,nan,2"},
      {"offset", "1,2,1e309"},
      {"tint", "1,1,inf,1"},
      {"mask", "-1"},
      {"mask", "4294967296"},
      {"numbers.4294967296", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value);
    std::string error;
    EXPECT_FALSE(WriteFieldText(*r, c.field, c.value, &error));
    EXPECT_NE(error.find("Recorder."), std::string::npos) << error;
  }
  EXPECT_EQ(r->count, 3);
  EXPECT_EQ(r->speed, 1.5f);
  EXPECT_EQ(r->offset, Vec3(0, 1, 0));
  EXPECT_EQ(r->tint.b, 1.0f);
  EXPECT_EQ(r->mask.bits, 5u);

  std::string error;
  EXPECT_TRUE(WriteFieldText(*r, "count", "-2147483648", &error)) << error;
  EXPECT_EQ(r->count, INT_MIN);
  EXPECT_TRUE(WriteFieldText(*r, "mask", "4294967295", &error)) << error;
  EXPECT_EQ(r->mask.bits, 0xFFFFFFFFu);
}

ScriptRunner::State RunToEnd(TestWorld& world, ScriptRunner& script, long maxFrames) {
  for (long i = 0; i < maxFrames; ++i) {
    const auto s = script.Step();
    if (s == ScriptRunner::State::Finished || s == ScriptRunner::State::Failed) return s;
    world.engine.Frame(1.0f / 60.0f);
  }
  return script.state();
}

TEST(ConsoleValues, LongWaitsEndAndAHaltedClockIsReported) {
  TestWorld world;
  {
    // A two-hour wait at 60 frames a second: 432,000 frames, far more than
    // the stuck-clock allowance; it failed as "game time is halted".
    ScriptRunner script;
    script.LoadLines("long.lsc", {"wait 7200", "quit"});
    EXPECT_EQ(RunToEnd(world, script, 500000), ScriptRunner::State::Finished) << script.failure();
    EXPECT_GE(Time().time, 7200.0 - 1e-3);
  }
  {
    // A slow clock still moves.
    ScriptRunner script;
    script.LoadLines("slow.lsc", {"timescale 0.05", "wait 10", "timescale 1"});
    EXPECT_EQ(RunToEnd(world, script, 20000), ScriptRunner::State::Finished) << script.failure();
  }
  {
    ScriptRunner script;
    script.LoadLines("halted.lsc", {"timescale 0", "wait 1"});
    EXPECT_EQ(RunToEnd(world, script, 20000), ScriptRunner::State::Failed);
    EXPECT_NE(script.failure().find("game time is halted"), std::string::npos) << script.failure();
  }
}

// A command may hold the script until a condition holds, counted in frames
// so that a halted clock does not hold it forever; too many frames fail it.
TEST(ConsoleValues, ConditionWaitsRunFramesUntilTheyHoldOrGiveUp) {
  TestWorld world;
  static long readyAt = 0;
  Console::Register("test_until", 1, 1, "test_until FRAMES", [](const Args& a) {
    CommandResult r;
    r.until = [] { return Time().frameCount >= readyAt; };
    r.untilFrames = std::stol(a[0]);
    return r;
  });
  {
    readyAt = Time().frameCount + 30;
    ScriptRunner script;
    script.LoadLines("until.lsc", {"timescale 0", "test_until 100", "timescale 1"});
    EXPECT_EQ(RunToEnd(world, script, 1000), ScriptRunner::State::Finished) << script.failure();
    EXPECT_EQ(Time().frameCount, readyAt);
  }
  {
    readyAt = Time().frameCount + 1000;
    ScriptRunner script;
    script.LoadLines("never.lsc", {"test_until 20", "quit"});
    EXPECT_EQ(RunToEnd(world, script, 1000), ScriptRunner::State::Failed);
    EXPECT_NE(script.failure().find("never.lsc:1"), std::string::npos) << script.failure();
    EXPECT_LT(Time().frameCount, readyAt);
  }
}

}  // namespace
