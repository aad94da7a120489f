/*
 * Pins down when, in what order and on which thread queued tasks run. Tasks go in through Post
 * from any thread and wait until Drain runs them on the thread that calls it. A null task is
 * dropped at Post, and work posted during a Drain is left for the following one.
 */
#include "engine/core/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine::MainThreadQueue;

TEST(MainThreadQueue, DrainRunsPostedTasksInOrderOnlyWhenDrained) {
  MainThreadQueue queue;
  std::vector<int> ran;
  queue.Post([&] { ran.push_back(1); });
  queue.Post([&] { ran.push_back(2); });
  queue.Post(nullptr);  // ignored rather than a crash at Drain
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(queue.Pending(), 2u);

  queue.Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.Pending(), 0u);

  queue.Drain();
  EXPECT_EQ(ran.size(), 2u) << "a task runs once";
}

TEST(MainThreadQueue, TaskPostedFromATaskWaitsForTheNextDrain) {
  MainThreadQueue queue;
  int frames = 0;
  // Held in a named std::function so that the lambda can post itself again through the reference
  // it captures.
  std::function<void()> reschedule = [&] {
    ++frames;
    queue.Post(reschedule);
  };
  queue.Post(reschedule);
  queue.Drain();
  EXPECT_EQ(frames, 1) << "a self-posting task must not spin inside one Drain";
  EXPECT_EQ(queue.Pending(), 1u);
  queue.Drain();
  EXPECT_EQ(frames, 2);
}

TEST(MainThreadQueue, PostsFromManyThreadsAllRunOnTheDrainingThread) {
  MainThreadQueue queue;
  constexpr int kThreads = 8;
  constexpr int kPostsEach = 500;
  const std::thread::id mainId = std::this_thread::get_id();
  int ran = 0;  // only touched by the draining thread
  std::atomic<int> offMain{0};
  std::atomic<int> postersDone{0};

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&] {
      for (int i = 0; i < kPostsEach; ++i) {
        queue.Post([&] {
          ++ran;
          if (std::this_thread::get_id() != mainId) ++offMain;
        });
      }
      ++postersDone;
    });
  }
  // Drain while the posters are still busy: a real frame loop never waits.
  while (postersDone < kThreads) {
    queue.Drain();
    std::this_thread::yield();
  }
  for (auto& poster : posters) poster.join();
  // Each poster raises postersDone after its last Post, so once the loop ends all 4000 tasks are
  // queued, and this Drain picks up those the loop missed.
  queue.Drain();
  EXPECT_EQ(ran, kThreads * kPostsEach);
  EXPECT_EQ(offMain.load(), 0);
}

}  // namespace
