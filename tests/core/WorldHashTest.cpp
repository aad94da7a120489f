// The world's fingerprint: equal for equal worlds, and moved by every part
// it claims to cover, down to one ulp of one float.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/WorldHash.h"

#include "TestComponents.h"

using enginetest::Recorder;
using enginetest::TestWorld;

namespace {

// Two roots, a child with a component pointing at the other root.
struct HashWorldFixture {
  TestWorld world;
  // These pointers lead into the scene held by world's engine and must not outlive the fixture.
  engine::Node* a;
  engine::Node* b;
  engine::Node* child;
  Recorder* recorder;
  HashWorldFixture() {
    a = world.scene->CreateNode("A");
    b = world.scene->CreateNode("B");
    child = world.scene->CreateNode("Child", a);
    child->SetLocalPosition({1, 2, 3});
    recorder = child->AddComponent<Recorder>();
    recorder->target.Reset(b);
    recorder->numbers = {4, 5};
    world.engine.prefs().SetInt("Cash", 100);
    world.engine.prefs().SetString("Sound", "On");
  }
  engine::WorldHash Hash() { return engine::HashWorld(world.engine); }
};

// Gives the nearest larger float: for 1.0f that is 1 + 2^-23, about 1.00000012.
float NextUp(float f) { return std::nextafter(f, INFINITY); }

TEST(WorldHash, EqualWorldsHashAlikeAndTheLineNamesEveryPart) {
  // The two fixtures hold their nodes at different addresses, and the recorder refers to B. Equal
  // totals therefore require that no pointer value enters the hash.
  HashWorldFixture one, two;
  const engine::WorldHash h1 = one.Hash(), h2 = two.Hash();
  EXPECT_EQ(h1.total, h2.total);
  EXPECT_EQ(h1.Line(), h2.Line());
  // The fixture has the nodes A, B and Child, one Recorder, and the prefs Cash and Sound.
  EXPECT_EQ(h1.nodes, 3);
  EXPECT_EQ(h1.components, 1);
  EXPECT_EQ(h1.prefs, 2);
  // rfind with position 0 can only match at the very start, so this is a prefix test.
  EXPECT_EQ(h1.Line().rfind("worldhash ", 0), 0u) << h1.Line();
  // The spaces on both sides are part of the search, so " nodes 3 " does not match a count of 30.
  for (const char* part : {" frame ", " nodes 3 ", " components 1 ", " prefs 2 ", " transforms ", " fields ",
                           " saved ", " clock "})
    EXPECT_NE(h1.Line().find(part), std::string::npos) << part << " in " << h1.Line();
  // Hashing reads; it does not change what it hashes.
  EXPECT_EQ(one.Hash().total, h1.total);
}

struct Change {
  const char* what;
  std::function<void(HashWorldFixture&)> apply;
  // A pointer to member lets each row name the partial hash it expects to move; the loop reads it
  // with before.*c.part.
  uint64_t engine::WorldHash::*part;  // the part that must move
};

TEST(WorldHash, EveryCoveredPartMovesTheHash) {
  // Each row changes one thing from the fixture's start: speed is 1.5, numbers {4, 5},
  // inner.radius 2 and Cash the int 100. The row on a saved value's kind keeps the number 100 and
  // changes only its type, so hashing the bare number would not be enough.
  const Change changes[] = {
      {"one ulp of a position", [](HashWorldFixture& f) {
         // Child starts at x = 1, so one coordinate differs in its last bit alone. A hash of
         // rounded or shortened values would miss it.
         f.child->SetLocalPosition({NextUp(1), 2, 3});
       }, &engine::WorldHash::transforms},
      {"a rotation", [](HashWorldFixture& f) { f.b->SetLocalEulerAngles({0, 1, 0}); }, &engine::WorldHash::transforms},
      {"a scale", [](HashWorldFixture& f) { f.a->SetLocalScale({1, 1, 2}); }, &engine::WorldHash::transforms},
      {"a node switched off", [](HashWorldFixture& f) { f.b->SetActive(false); }, &engine::WorldHash::transforms},
      {"a renamed node", [](HashWorldFixture& f) { f.b->SetName("C"); }, &engine::WorldHash::transforms},
      {"scene order", [](HashWorldFixture& f) { f.child->SetParent(nullptr, false); }, &engine::WorldHash::transforms},
      {"one ulp of a float field", [](HashWorldFixture& f) { f.recorder->speed = NextUp(1.5f); },
       &engine::WorldHash::fields},
      {"a string field", [](HashWorldFixture& f) { f.recorder->label = "s"; }, &engine::WorldHash::fields},
      {"an array element", [](HashWorldFixture& f) { f.recorder->numbers[1] = 6; }, &engine::WorldHash::fields},
      {"an array length", [](HashWorldFixture& f) { f.recorder->numbers.push_back(0); }, &engine::WorldHash::fields},
      {"an enum", [](HashWorldFixture& f) { f.recorder->mode = Recorder::Mode::Hunt; }, &engine::WorldHash::fields},
      {"a nested struct", [](HashWorldFixture& f) { f.recorder->inner.radius = 3; }, &engine::WorldHash::fields},
      {"a node reference", [](HashWorldFixture& f) { f.recorder->target.Reset(f.a); }, &engine::WorldHash::fields},
      {"a component switched off", [](HashWorldFixture& f) { f.recorder->SetEnabled(false); },
       &engine::WorldHash::fields},
      {"a saved int", [](HashWorldFixture& f) { f.world.engine.prefs().SetInt("Cash", 101); },
       &engine::WorldHash::saved},
      {"a saved value's kind", [](HashWorldFixture& f) { f.world.engine.prefs().SetFloat("Cash", 100); },
       &engine::WorldHash::saved},
      {"a new saved key", [](HashWorldFixture& f) { f.world.engine.prefs().SetString("Zed", ""); },
       &engine::WorldHash::saved},
      {"a random draw", [](HashWorldFixture& f) { f.world.engine.random().NextBits(); }, &engine::WorldHash::clock},
      {"a frame", [](HashWorldFixture& f) { f.world.Frames(1); }, &engine::WorldHash::clock},
  };
  for (const Change& c : changes) {
    // A new fixture for each row keeps the changes from piling up, so a difference can come only
    // from the change under test.
    HashWorldFixture f;
    const engine::WorldHash before = f.Hash();
    c.apply(f);
    const engine::WorldHash after = f.Hash();
    // The part shows that the change landed where it belongs, and the total below shows that this
    // part is folded into the overall hash.
    EXPECT_NE(before.*c.part, after.*c.part) << c.what;
    EXPECT_NE(before.total, after.total) << c.what;
  }
}

}  // namespace
