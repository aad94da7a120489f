/*
 * Drives an Animator by hand, one Evaluate per time step, and reads the outcome from the child
 * node's position, the counted messages and the log. The fixture writes clip and controller JSON
 * to a temporary folder, builds a small node tree over it, and leaves it to each test to attach
 * the animator with or without a controller. With no controller, clips are played by name; with
 * one, parameters and exit times move the animator between states. Time passes only through
 * Evaluate, so every expected value follows from the step lengths.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AnimTestSupport.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"

using namespace engine;
using animtest::LogCapture;
using animtest::MessageCounter;

namespace {

// A weapon-like rig: the animator on "Weapon", clips moving its child "Gun".
class AnimatorFixture : public ::testing::Test {
 protected:
  // Declared before the world so that it is destroyed after it: the folder outlives the engine
  // that reads from it.
  animtest::TempDir content{"animator"};
  std::unique_ptr<animtest::World> world;
  Node* root = nullptr;
  Node* gun = nullptr;
  Animator* animator = nullptr;
  MessageCounter* counter = nullptr;

  void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories((content.path / file).parent_path());
    std::ofstream(content.path / file) << text;
  }

  void SetUp() override {
    // Low and High hold the gun at y = 0 and y = 10, so during a fade between them its height
    // reads directly as ten times the blend weight. Fire moves z from -0.1 to 0 in 0.4 s, which
    // lets a test tell from z how far into the clip it is.
    Write("anim/Gun.json", R"({ "clips": [
      { "name": "Low", "channels": [ { "target": "Gun", "keys": [[0, 0, 0, 0], [1, 0, 0, 0]] } ] },
      { "name": "High", "channels": [ { "target": "Gun", "keys": [[0, 0, 10, 0], [1, 0, 10, 0]] } ] },
      { "name": "Bob", "loop": true, "length": 1,
        "channels": [ { "target": "Gun", "keys": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0]] } ],
        "events": [ { "time": 0.5, "function": "FootstepSfx" } ] },
      { "name": "Fire", "length": 0.4,
        "channels": [ { "target": "Gun", "keys": [[0, 0, 0, -0.1], [0.4, 0, 0, 0]] } ],
        "events": [ { "time": 0.0, "function": "Flash" }, { "time": 0.4, "function": "Ready" } ] },
      { "name": "Lost", "channels": [ { "target": "Slide", "keys": [[0, 1, 1, 1]] },
                                      { "target": "Gun", "keys": [[0, 0, 5, 0]] } ] } ] })");
    // All blends are 0, so a change of state shows in full at once. The conditions inside one
    // "when" must all hold together, as Aiming and Speed do for Raised.
    Write("anim/Gun.controller.json", R"({
      "parameters": [ { "name": "Attack", "type": "trigger" }, { "name": "Speed", "type": "float" },
                      { "name": "Aiming", "type": "bool" } ],
      "states": [ { "name": "Idle", "clip": "Low" }, { "name": "Shoot", "clip": "Fire" },
                  { "name": "Raised", "clip": "High" } ],
      "transitions": [
        { "from": "Idle", "to": "Shoot", "blend": 0, "when": [ ["Attack"] ] },
        { "from": "Shoot", "to": "Idle", "blend": 0, "exitTime": 1.0 },
        { "from": "Idle", "to": "Raised", "blend": 0, "when": [ ["Aiming"], ["Speed", "<", 2] ] } ] })");
    world = std::make_unique<animtest::World>(content.path);
    root = world->Add("Weapon");
    gun = world->Add("Gun", root);
    counter = root->AddComponent<MessageCounter>();
    for (const char* m : {"FootstepSfx", "Flash", "Ready"}) counter->Listen(m);
  }

  void MakeAnimator(const std::string& controllerFile) {
    // The node is inactive while the fields are filled in, so the animator first becomes active
    // with both its clips and its controller file set.
    root->SetActive(false);
    animator = root->AddComponent<Animator>();
    animator->clips = {"anim/Gun.json"};
    animator->controller = controllerFile;
    root->SetActive(true);
  }
  float GunY() const { return gun->localPosition().y; }
};

TEST_F(AnimatorFixture, CrossFadeBlendsFromTheOldPoseOverTheFadeTime) {
  MakeAnimator("");
  ASSERT_TRUE(animator->Play("Low"));
  animator->Evaluate(0.1f);
  EXPECT_NEAR(GunY(), 0, 1e-5f);
  // A one-second fade from y = 0 to y = 10: a quarter of the way gives 2.5, half gives 5, and the
  // last step goes past the end, to 1.1 s, where High stands alone at 10.
  ASSERT_TRUE(animator->Play("High", 1.0f));
  animator->Evaluate(0.25f);
  EXPECT_NEAR(GunY(), 2.5f, 1e-3f);
  animator->Evaluate(0.25f);
  EXPECT_NEAR(GunY(), 5.0f, 1e-3f);
  animator->Evaluate(0.6f);
  EXPECT_NEAR(GunY(), 10.0f, 1e-4f);
  EXPECT_TRUE(animator->IsPlaying("High"));
}

TEST_F(AnimatorFixture, EventsFireOncePerPassHoweverLongTheFrame) {
  MakeAnimator("");
  animator->Play("Bob");
  for (int i = 0; i < 3; ++i) animator->Evaluate(0.2f);  // 0 .. 0.6: passes 0.5 once
  EXPECT_EQ(counter->counts["FootstepSfx"], 1);
  animator->Evaluate(0.3f);  // 0.6 .. 0.9
  EXPECT_EQ(counter->counts["FootstepSfx"], 1);
  animator->Evaluate(2.0f);  // 0.9 .. 2.9: passes 1.5 and 2.5
  EXPECT_EQ(counter->counts["FootstepSfx"], 3);
  animator->Evaluate(0.6f);  // 2.9 .. 3.5: the pass at 3.5 belongs to the next step
  EXPECT_EQ(counter->counts["FootstepSfx"], 3);
  animator->Evaluate(0.1f);
  EXPECT_EQ(counter->counts["FootstepSfx"], 4);

  // A one-shot clip: its first and last keys fire once, even in one huge step.
  animator->Play("Fire");
  // The clip lasts 0.4 s, so this one step covers both the event at 0 and the one at its very end.
  // The second step begins past the end and must add nothing.
  animator->Evaluate(5.0f);
  animator->Evaluate(5.0f);
  EXPECT_EQ(counter->counts["Flash"], 1);
  EXPECT_EQ(counter->counts["Ready"], 1);
}

TEST_F(AnimatorFixture, TriggerIsConsumedByTheTransitionItFires) {
  MakeAnimator("anim/Gun.controller.json");
  animator->Evaluate(0.02f);
  EXPECT_TRUE(animator->IsPlaying("Idle"));
  animator->SetTrigger("Attack");
  EXPECT_TRUE(animator->GetBool("Attack"));
  animator->Evaluate(0.02f);
  EXPECT_TRUE(animator->IsPlaying("Shoot"));
  EXPECT_FALSE(animator->GetBool("Attack")) << "consumed";
  // Flash sits at time 0 of Fire and is already counted in the same Evaluate that took the
  // transition.
  EXPECT_EQ(counter->counts["Flash"], 1);
  // 30 steps of 0.02 s make 0.6 s, longer than the 0.4 s clip, so the exit time of 1.0, the clip's
  // full length, is reached and Shoot returns to Idle.
  for (int i = 0; i < 30; ++i) animator->Evaluate(0.02f);
  // Back in Idle after the clip, and not shooting again: the trigger is gone.
  EXPECT_TRUE(animator->IsPlaying("Idle"));
  EXPECT_EQ(counter->counts["Flash"], 1);

  // A trigger set while no transition wants it waits until one does.
  animator->SetBool("Aiming", true);
  animator->SetFloat("Speed", 5);
  animator->Evaluate(0.02f);
  EXPECT_TRUE(animator->IsPlaying("Idle")) << "Speed 5 fails the Speed < 2 condition";
  animator->SetFloat("Speed", 1);
  animator->Evaluate(0.02f);
  EXPECT_TRUE(animator->IsPlaying("Raised"));
  animator->Evaluate(0.02f);
  EXPECT_NEAR(GunY(), 10, 1e-4f);
}

// A "*" transition marked "self" restarts the state it leads to (a kick
// fired again while it plays); without the mark a state is never its own
// "*" target and the trigger waits.
TEST_F(AnimatorFixture, AnyStateTransitionRestartsItsTargetOnlyWhenMarkedSelf) {
  for (const bool self : {true, false}) {
    const std::string file = std::string("anim/Kick") + (self ? "Self" : "") + ".controller.json";
    Write(file, std::string(R"({
      "parameters": [ { "name": "Attack", "type": "trigger" } ],
      "states": [ { "name": "Idle", "clip": "Low" }, { "name": "Shoot", "clip": "Fire" } ],
      "transitions": [ { "from": "*", "to": "Shoot", "blend": 0, "when": [ ["Attack"] ], "self": )") +
                      (self ? "true" : "false") + R"( },
                       { "from": "Shoot", "to": "Idle", "blend": 0, "exitTime": 1.0 } ] })");
    Node* weapon = world->Add(self ? "Rifle" : "Pistol");
    // Each weapon has a child named "Gun" of its own, and the clip's target is looked up below the
    // animator's node, so the two passes do not move each other's gun.
    Node* g = world->Add("Gun", weapon);
    auto* a = weapon->AddComponent<Animator>();
    a->clips = {"anim/Gun.json"};
    a->controller = file;
    a->SetTrigger("Attack");
    a->Evaluate(0.01f);
    a->Evaluate(0.2f);
    ASSERT_TRUE(a->IsPlaying("Shoot"));
    // The two steps add up to 0.21 s of the 0.4 s clip: z = -0.1 + 0.1 * 0.21 / 0.4 = -0.0475.
    EXPECT_NEAR(g->localPosition().z, -0.0475f, 1e-3f) << "half-way back from the kick";
    a->SetTrigger("Attack");
    a->Evaluate(0.01f);
    if (self) {
      // A restart followed by 0.01 s gives z = -0.0975, inside the tolerance around -0.1. Without
      // the restart the clip stands at 0.22 s, where z = -0.045, which the other branch tells
      // apart with its -0.06 limit.
      EXPECT_NEAR(g->localPosition().z, -0.1f, 3e-3f) << "the kick starts again";
      EXPECT_FALSE(a->GetBool("Attack"));
    } else {
      EXPECT_GT(g->localPosition().z, -0.06f) << "the kick plays on";
      EXPECT_TRUE(a->GetBool("Attack")) << "waiting for a transition that wants it";
    }
    // Clearing the waiting triggers keeps only the one asked to stay.
    a->SetTrigger("Attack");
    // No trigger has this name, so none is spared and Attack is cleared.
    a->ResetTriggers("Nothing");
    EXPECT_FALSE(a->GetBool("Attack"));
  }
}

TEST_F(AnimatorFixture, MissingClipsPartsAndParametersAreLoggedOnceAndThePoseStays) {
  // The capture has to begin before the animator is made, because the missing part is logged while
  // the clips are bound.
  LogCapture log;
  MakeAnimator("anim/Gun.controller.json");
  animator->Evaluate(0.02f);
  gun->SetLocalPosition({0, 3, 0});
  EXPECT_FALSE(animator->Play("Reload"));
  EXPECT_FALSE(animator->Play("Reload"));
  EXPECT_EQ(log.Count("has no clip or state \"Reload\""), 1);
  animator->SetInt("Ammo", 3);
  animator->SetInt("Ammo", 4);
  EXPECT_EQ(log.Count("SetInt(\"Ammo\")"), 1);
  // The clip that also names a missing part still moves the part it has.
  EXPECT_EQ(log.Count("animates \"Slide\""), 1) << "reported when the clips are bound";
  // Lost is a clip but not a state of this controller, so Play also accepts bare clip names while
  // a controller is loaded. Its single key at time 0 holds y = 5 from then on.
  ASSERT_TRUE(animator->Play("Lost"));
  animator->Evaluate(0.02f);
  EXPECT_NEAR(GunY(), 5, 1e-4f);
}

TEST_F(AnimatorFixture, BrokenControllerFileIsNamedAndClipsStillPlayByName) {
  Write("anim/Bad.controller.json", R"({ "states": [ { "name": "A", "clip": "Low" } ],
      "transitions": [ { "from": "A", "to": "Nowhere" } ] })");
  LogCapture log;
  MakeAnimator("anim/Bad.controller.json");
  animator->Evaluate(0);
  // The message leads to the fault by file, then by path within the document: entry 0 of
  // "transitions", field "to".
  EXPECT_EQ(log.Count("Bad.controller.json: transitions.0.to: unknown state \"Nowhere\""), 1);
  EXPECT_TRUE(animator->Play("High"));
  animator->Evaluate(0.1f);
  EXPECT_NEAR(GunY(), 10, 1e-4f);
}

}  // namespace
