/*
 * Checks when sequences and timers resume, measured against game time, real time and the state of
 * their node, and how the clock turns raw frame times into game time. Timed appends to marks as
 * its sequences advance, so the length shows how far they got and the values show when or in what
 * order. TestWorld steps 1/60 s per frame by default, which turns each wait into a frame count:
 * 0.5 s is 30 frames.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace engine;
using enginetest::TestWorld;

namespace {

class Timed : public Component {
  LONGSHOT_COMPONENT_TYPE(Timed)
 public:
  std::vector<double> marks;  // game time at each step
  Sequence Steps(float first, float second) {
    marks.push_back(Time().time);
    co_await Wait(first);
    marks.push_back(Time().time);
    co_await Wait(second);
    marks.push_back(Time().time);
  }
  Sequence Inner() {
    co_await Wait(0.5f);
    // The fixed numbers pushed here and in Outer and RealTime are tags, not times; they show which
    // step ran and in what order.
    marks.push_back(100);
  }
  Sequence Outer() {
    co_await Inner();
    marks.push_back(200);
    co_await NextFrame();
    marks.push_back(300);
  }
  Sequence RealTime() {
    co_await WaitRealtime(0.5f);
    marks.push_back(-1);
  }
};

TEST(Sequences, GameTimeWaitsResumeOnTheFrameTheWaitIsOver) {
  TestWorld w;
  auto* t = w.scene->CreateNode("T")->AddComponent<Timed>();
  t->StartSequence(t->Steps(1.2f, 0.5f));
  ASSERT_EQ(t->marks.size(), 1u) << "a sequence runs at once up to its first wait";
  // 60 fps: 1.2 s is 72 frames.
  w.Frames(71);
  EXPECT_EQ(t->marks.size(), 1u);
  w.Frames(1);
  ASSERT_EQ(t->marks.size(), 2u);
  // The time is a sum of 72 float steps of 1/60 s, so it only comes close to 1.2.
  EXPECT_NEAR(t->marks[1], 1.2, 1e-4);
  w.Frames(30);
  EXPECT_EQ(t->marks.size(), 3u);
  EXPECT_EQ(w.scene->runningSequenceCount(), 0u);
}

TEST(Sequences, TimeScaleZeroHaltsGameTimeButNotRealTime) {
  TestWorld w;
  auto* t = w.scene->CreateNode("T")->AddComponent<Timed>();
  t->StartSequence(t->Steps(1.0f, 1.0f));
  t->StartSequence(t->RealTime());
  w.engine.clock().timeScale = 0;
  // 600 frames are 10 s of real time. The two marks are the one Steps made at its start and the -1
  // from RealTime; the game-time wait of 1 s has not moved.
  w.Frames(600);
  ASSERT_EQ(t->marks.size(), 2u);
  EXPECT_EQ(t->marks[1], -1) << "the real-time wait ended while paused";
  w.engine.clock().timeScale = 1;
  // One frame more than the 60 that make up 1 s, which leaves room for rounding. The second wait
  // of Steps is still running afterwards.
  w.Frames(61);
  EXPECT_EQ(t->marks.size(), 3u);
}

TEST(Sequences, DeactivationAndDestructionEndThem) {
  TestWorld w;
  Node* n = w.scene->CreateNode("T");
  auto* t = n->AddComponent<Timed>();
  t->StartSequence(t->Steps(0.1f, 0.1f));
  // No frame runs between the two calls, so the sequence has to end in SetActive itself, not in a
  // later update. Both waits together need only 12 of the 60 frames that follow.
  n->SetActive(false);
  n->SetActive(true);
  w.Frames(60);
  EXPECT_EQ(t->marks.size(), 1u) << "deactivation ended the sequence for good";

  t->StartSequence(t->Steps(0.1f, 0.1f));
  EXPECT_EQ(w.scene->runningSequenceCount(), 1u);
  n->Destroy();
  w.Frames(2);
  EXPECT_EQ(w.scene->runningSequenceCount(), 0u);
}

TEST(Sequences, AwaitingAnotherSequenceRunsItToTheEndFirst) {
  TestWorld w;
  auto* t = w.scene->CreateNode("T")->AddComponent<Timed>();
  t->StartSequence(t->Outer());
  w.Frames(29);
  EXPECT_TRUE(t->marks.empty());
  w.Frames(1);
  // Inner ends on frame 30 and Outer goes on within that same frame, so both marks appear
  // together. The NextFrame wait then holds 300 back by exactly one frame.
  EXPECT_EQ(t->marks, (std::vector<double>{100, 200}));
  w.Frames(1);
  EXPECT_EQ(t->marks, (std::vector<double>{100, 200, 300}));
}

TEST(Sequences, StartingOnAnInactiveNodeDoesNothing) {
  TestWorld w;
  Node* n = w.scene->CreateNode("T");
  auto* t = n->AddComponent<Timed>();
  n->SetActive(false);
  // The Steps object is created before StartSequence is entered, yet marks stays empty: calling a
  // sequence function runs none of its body until the sequence is started.
  EXPECT_FALSE(t->StartSequence(t->Steps(0.1f, 0.1f)));
  EXPECT_TRUE(t->marks.empty());
}

TEST(Timers, RepeatingTimerTicksOnGameTimeUntilCancelled) {
  TestWorld w;
  auto* t = w.scene->CreateNode("T")->AddComponent<Timed>();
  int ticks = 0;
  // Declared ahead of the call because the callback captures it by reference. The first tick comes
  // 1 s later, when the returned handle has long been stored.
  TimerHandle h;
  h = t->InvokeRepeating(
      [&] {
        if (++ticks == 3) t->CancelInvoke(h);
      },
      1.0f, 1.0f);
  w.Frames(59);
  EXPECT_EQ(ticks, 0);
  w.Frames(1);
  EXPECT_EQ(ticks, 1);
  w.engine.clock().timeScale = 0;
  w.Frames(300);
  EXPECT_EQ(ticks, 1) << "paused";
  w.engine.clock().timeScale = 1;
  // Enough frames for ten more ticks; only two come, because the callback cancels its own timer on
  // the third.
  w.Frames(600);
  EXPECT_EQ(ticks, 3) << "cancelled on the third tick";
}

TEST(Timers, ACallbackThatAddsTimersKeepsTicking) {
  // The callback carries more state than fits inside std::function, and each
  // tick adds enough timers to move the timer list under it.
  TestWorld w;
  auto* t = w.scene->CreateNode("T")->AddComponent<Timed>();
  int ticks = 0, oneShots = 0;
  const double step[4] = {0, 1, 2, 3};
  t->InvokeRepeating(
      [&, t, step] {
        // step[0] is 0, so a tick adds exactly 1. The captured t is read again on each of the 40
        // passes below, so the closure must stay alive while Invoke grows the list that holds its
        // timer.
        ticks += 1 + int(step[0]);
        for (int i = 0; i < 40; ++i) t->Invoke([&] { ++oneShots; }, 0.1f);
      },
      0.5f, 0.5f);
  // Ticks fall on frames 30, 60, 90, 120 and 150. The last one-shots are due 6 frames later, at
  // 156, and a sixth tick would come only at 180, so 160 frames catch exactly five full rounds.
  w.Frames(5 * 30 + 10);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(oneShots, 5 * 40);
}

TEST(Clock, FrameDeltaIsClampedAndFixedStepsFollowTheScale) {
  TestWorld w;
  Clock& c = w.engine.clock();
  w.engine.Frame(5.0f);
  EXPECT_FLOAT_EQ(c.deltaTime, c.maximumDeltaTime);
  c.timeScale = 0.5f;
  w.engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(c.deltaTime, 0.05f);
  EXPECT_NEAR(c.time, c.maximumDeltaTime + 0.05, 1e-6);
  // Unscaled time adds the raw values, 5.0 + 0.1, while game time took the clamped first step and
  // half of the second.
  EXPECT_NEAR(c.unscaledTime, 5.1, 1e-6);
}

}  // namespace
