/*
 * Checks that the coroutine frames of sequences are taken from a pool, reused, and given back when
 * a sequence ends, its owner is destroyed or its scene goes away. Firer supplies the sequences,
 * and a TestWorld steps them frame by frame. The pool is reached through static calls and its
 * counts carry over between tests, so each test compares snapshots of CurrentStats() instead of
 * absolute numbers.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/Scene.h"
#include "engine/core/SequenceFramePool.h"

using namespace engine;
using enginetest::TestWorld;

namespace {

class Firer : public Component {
  LONGSHOT_COMPONENT_TYPE(Firer)
 public:
  int recovered = 0;
  Sequence Recoil(float seconds) {
    co_await Wait(seconds);
    // Reached only when the wait has run out, so recovered counts the sequences that got to their
    // end, not those started.
    ++recovered;
  }
  Sequence Inner() { co_await Wait(100); }
  Sequence Outer() {
    co_await Inner();
    ++recovered;
  }
  // A frame too large for any size class.
  Sequence Big() {
    // The array is used again after the co_await, so it has to live in the coroutine frame, which
    // pushes the frame past 4096 bytes. volatile keeps the compiler from dropping it.
    volatile char scratch[4096] = {};
    co_await NextFrame();
    scratch[0] = 1;
    ++recovered;
  }
};

TEST(SequenceFramePool, FinishedFramesAreReusedForNewSequences) {
  TestWorld w;
  auto* f = w.scene->CreateNode("Gun")->AddComponent<Firer>();
  const auto base = SequenceFramePool::CurrentStats();
  auto burst = [&] {
    // The waits cycle through 0, 0.05 and 0.1 s. The longest takes 6 frames at 1/60 s, so the 10
    // frames below cover them all.
    for (int i = 0; i < 20; ++i) f->StartSequence(f->Recoil(0.05f * float(i % 3)));
    w.Frames(10);  // every one of them has finished
  };
  burst();
  const auto afterFirst = SequenceFramePool::CurrentStats();
  EXPECT_EQ(afterFirst.inUse, base.inUse);
  EXPECT_GT(afterFirst.fromHeap, base.fromHeap) << "the first burst fills the pool";
  for (int round = 0; round < 50; ++round) burst();
  const auto afterAll = SequenceFramePool::CurrentStats();
  // One first burst and 50 more, at 20 sequences each, make 1020 finished runs.
  EXPECT_EQ(f->recovered, 51 * 20);
  EXPECT_EQ(afterAll.fromHeap, afterFirst.fromHeap) << "later bursts take only reused frames";
  EXPECT_EQ(afterAll.inUse, base.inUse);
}

TEST(SequenceFramePool, DestroyingTheOwnerFreesItsFramesNestedOnesToo) {
  TestWorld w;
  Node* n = w.scene->CreateNode("Gun");
  auto* f = n->AddComponent<Firer>();
  const auto base = SequenceFramePool::CurrentStats();
  f->StartSequence(f->Recoil(100));
  f->StartSequence(f->Outer());  // two frames: Outer waits inside Inner
  w.Frames(2);
  // One frame belongs to Recoil, one to Outer and one to the Inner it awaits.
  EXPECT_EQ(SequenceFramePool::CurrentStats().inUse, base.inUse + 3);
  n->Destroy();
  w.Frames(1);
  const auto after = SequenceFramePool::CurrentStats();
  EXPECT_EQ(after.inUse, base.inUse);
  // A frame taken from a free list returns to it, and one from the heap joins it on release. With
  // one fitting block pooled and three frames needed, two come from the heap and the pool ends two
  // larger.
  EXPECT_EQ(after.pooled, base.pooled + (after.fromHeap - base.fromHeap))
      << "every frame taken for these sequences is back on a free list";
  EXPECT_EQ(w.scene->runningSequenceCount(), 0u);
}

TEST(SequenceFramePool, FramesOfAnUnloadedSceneAreFreed) {
  // Taken before the world exists and compared after its scope has closed, while all five
  // sequences still had most of their 100 s to wait.
  const auto base = SequenceFramePool::CurrentStats();
  {
    TestWorld w;
    auto* f = w.scene->CreateNode("Gun")->AddComponent<Firer>();
    for (int i = 0; i < 5; ++i) f->StartSequence(f->Recoil(100));
    w.Frames(1);
    EXPECT_EQ(SequenceFramePool::CurrentStats().inUse, base.inUse + 5);
  }
  EXPECT_EQ(SequenceFramePool::CurrentStats().inUse, base.inUse);
}

TEST(SequenceFramePool, SizeClassesAndOversizedFrames) {
  // Blocks of one class are shared whatever the exact size asked; another
  // class never hands out the same block; an oversized frame bypasses the
  // lists both ways.
  void* a = SequenceFramePool::Allocate(10);
  SequenceFramePool::Free(a, 10);
  // Getting the same block back for 60 bytes needs both sizes in one class, and a list that hands
  // out the most recently freed block first.
  void* b = SequenceFramePool::Allocate(60);
  EXPECT_EQ(b, a);
  void* c = SequenceFramePool::Allocate(200);
  EXPECT_NE(c, b);
  SequenceFramePool::Free(b, 60);
  SequenceFramePool::Free(c, 200);

  const auto before = SequenceFramePool::CurrentStats();
  void* big = SequenceFramePool::Allocate(64 * 1024);
  SequenceFramePool::Free(big, 64 * 1024);
  const auto after = SequenceFramePool::CurrentStats();
  EXPECT_EQ(after.fromHeap, before.fromHeap + 1);
  EXPECT_EQ(after.pooled, before.pooled) << "an oversized frame goes back to the heap";

  TestWorld w;
  auto* f = w.scene->CreateNode("Gun")->AddComponent<Firer>();
  f->StartSequence(f->Big());
  w.Frames(2);
  EXPECT_EQ(f->recovered, 1);
  EXPECT_EQ(SequenceFramePool::CurrentStats().inUse, after.inUse);
}

}  // namespace
