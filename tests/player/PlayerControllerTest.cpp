// The older first-person controller in its own test scene
// (content/scenes/controller_test.json) on real physics and named inputs:
// fall damage, stance changes under a ceiling, health read-outs, jumps,
// pain sounds and its ladder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/Ladder1.h"
#include "player/playercontroller.h"
#include "player/weaponselector.h"
#include "tests/support/ContentEngine.h"

namespace {

// Every test builds its own ControllerWorld, which loads the scene into a fresh engine and looks
// up the player's controller and physics capsule. The test then sets input, positions or fields
// between frames, runs frames of a fixed 1/60 s, and reads the outcome from the components.
// Nothing reacts until frames run, apart from methods a test calls directly. Many tests first run
// a short stretch so that the player is standing on the floor before anything is measured. Time
// limits and tolerances are therefore counted in whole frames.
constexpr float kFrame = 1.0f / 60.0f;

// The input system is declared before the engine that is built on it, so it is destroyed after it.
// The scene belongs to the engine once SetScene has taken it; scene, pc and cc are plain pointers
// that own nothing, and pc and cc must not be used after the player has been destroyed.
struct ControllerWorld {
  engine::InputSystem input;
  std::unique_ptr<engine::Engine> engine;
  engine::Scene* scene = nullptr;
  playercontroller* pc = nullptr;
  engine::CharacterController* cc = nullptr;

  ControllerWorld() {
    engine = testsupport::ContentEngine(input);
    auto s = std::make_unique<engine::Scene>("controller test", 2);
    // The result is dropped: the call is made for its effect on the scene, before any nodes are
    // loaded into it.
    engine::PhysicsScene::Of(*s);
    engine::SceneFileError error;
    if (!engine::LoadSceneFile(std::string(LONGSHOT_CONTENT_DIR) + "/scenes/controller_test.json", *s, &error))
      engine::Log::Error("controller test scene: " + error.ToString());
    scene = engine->SetScene(std::move(s));
    engine::Node* p = scene->FindByName("Player");
    pc = p->GetComponent<playercontroller>();
    cc = p->GetComponent<engine::CharacterController>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kFrame);
  }
  // Rounds to the nearest frame, so 0.3 s is 18 frames even if the float quotient falls just below
  // 18.
  void Seconds(float s) { Frames(int(std::lround(s / kFrame))); }
  engine::Vec3 foot() const { return pc->node().position(); }
  float now() const { return float(engine->clock().time); }
  // Moves the player without simulating the way there. Clearing moveDirection keeps motion built
  // up before the move from carrying on at the new place.
  void Put(const engine::Vec3& foot) {
    pc->node().SetPosition(foot);
    pc->moveDirection = engine::Vec3(0);
  }
  // The node stays unscaled and the full size goes to the collider: centre y 2.5 with height 1
  // spans 2 to 3 m.
  void Box(const engine::Vec3& centre, const engine::Vec3& size) {
    engine::Node* n = scene->CreateNode("Test Box");
    n->SetPosition(centre);
    n->AddComponent<engine::BoxCollider>()->size = size;
  }
};

// Air time follows from the drop as sqrt(2 x drop / 20), so 62.5 m gives 2.5 s. One frame more or
// less in the air changes the loss by 10 x 2 / 60 = 0.33 points, and the 0.8 tolerance covers
// about two frames.
TEST(PlayerController, ALandingAfterMoreThanTheFallThresholdHurtsByTheAirTime) {
  struct Case {
    float drop;    // metres, at gravity 20
    float loss;    // hit points lost on landing, falldamage 10
  };
  // 62.5 m is 2.5 s of falling: 2.5 x 10 x 2 = 50; 30 m is 1.73 s, below 2 s.
  for (const Case c : {Case{62.5f, 50}, Case{30, 0}}) {
    SCOPED_TRACE(c.drop);
    ControllerWorld w;
    w.Seconds(0.5f);
    ASSERT_TRUE(w.cc->isGrounded());
    // Without this, regeneration could give back part of the loss before it is read.
    w.pc->regen = 0;
    w.Put({-10, c.drop, -10});
    // The grounded state comes from the controller's own movement, so it needs frames to notice
    // the drop. Otherwise the loop below could end at once on the old value.
    w.Frames(2);
    ASSERT_FALSE(w.cc->isGrounded());
    for (int i = 0; i < 60 * 4 && !w.cc->isGrounded(); ++i) w.Frames(1);
    ASSERT_TRUE(w.cc->isGrounded());
    EXPECT_NEAR(1000 - w.pc->hitpoints, c.loss, 0.8f);
  }
}

TEST(PlayerController, ACeilingTwoMetresUpBlocksCrouchingAndStandingAlike) {
  ControllerWorld w;
  w.Seconds(0.5f);
  w.Box({-10, 2.5f, 10}, {3, 1, 3});  // underside 2 m above the floor
  w.Put({-10, 0, 10});
  w.Seconds(0.3f);
  w.input.Tap("Crouch");
  w.Seconds(0.3f);
  EXPECT_FALSE(w.pc->crouching) << "no crouching down under it";

  // The box covers z from 8.5 to 11.5, so z = 0 is in the open. The player crouches here, then is
  // put back under the box already crouched to try standing up.
  w.Put({-10, 0, 0});
  w.Seconds(0.3f);
  w.input.Tap("Crouch");
  w.Seconds(0.5f);
  ASSERT_TRUE(w.pc->crouching);
  EXPECT_FLOAT_EQ(w.cc->height, 1);
  EXPECT_FALSE(w.pc->canclimb) << "no ladders while crouched";
  w.Put({-10, 0, 10});
  w.Seconds(0.3f);
  w.input.Tap("Crouch");
  w.Seconds(0.3f);
  EXPECT_TRUE(w.pc->crouching) << "no standing up under it either";
}

// The full 1000 points read as 100, so 640 shows 64, and the overlay's alpha is the missing share:
// 1 - 640 / 1000 = 0.36. Regeneration is off for the first half to hold that value while the
// overlay settles.
TEST(PlayerController, HealthReadOutAndPainOverlayFollowTheHitPoints) {
  ControllerWorld w;
  w.pc->regen = 0;
  w.pc->hitpoints = 640;
  w.Seconds(3);
  EXPECT_EQ(w.pc->healthtext->text, "64");
  EXPECT_NEAR(w.pc->painflashtexture->color.a, 0.36f, 0.01f);
  w.pc->regen = 100;
  w.Seconds(4);
  EXPECT_EQ(w.pc->healthtext->text, "100") << "regenerated to full";
}

// Up and down at 2 m/s against 20 takes 2 x 2 / 20 = 0.2 s and peaks at 2 x 2 / (2 x 20) = 0.1 m.
// Jump stays held, so the second take-off comes as soon as the controller allows it.
TEST(PlayerController, AJumpIsTwoMetresPerSecondUpAndTheNextComesAnIntervalAfterLanding) {
  ControllerWorld w;
  w.Seconds(2);  // past the first jump time
  w.input.Hold("Jump");
  // Negative times mean "not yet". Airborne frames add up only until the first landing; the first
  // airborne frame after it is the second jump and ends the loop.
  float airborneFor = 0, landedAt = -1, secondJumpAt = -1, top = 0;
  for (int i = 0; i < 60 * 4 && secondJumpAt < 0; ++i) {
    w.Frames(1);
    top = std::max(top, w.foot().y);
    if (!w.cc->isGrounded()) {
      if (landedAt < 0) airborneFor += kFrame;
      else secondJumpAt = w.now();
    } else if (airborneFor > 0 && landedAt < 0) {
      landedAt = w.now();
    }
  }
  EXPECT_NEAR(airborneFor, 0.2f, 0.05f) << "2 m/s against gravity 20";
  EXPECT_NEAR(top, 0.1f, 0.04f);
  ASSERT_GT(secondJumpAt, 0);
  EXPECT_GE(secondJumpAt - landedAt, 1.5f - kFrame);
  EXPECT_LE(secondJumpAt - landedAt, 1.5f + 3 * kFrame);
}

TEST(PlayerController, RunningNeedsFire2AndAWalkAlreadyUnderWayAndTheLoopFollowsTheGait) {
  ControllerWorld w;
  w.Seconds(0.5f);
  engine::AudioSource* loop = w.pc->firstVoice.get();
  ASSERT_TRUE(loop);
  // The run button goes down before the axis, so the single frame after the axis is set shows that
  // the first step is still at walking speed.
  w.input.Hold("Fire2");
  w.Frames(2);
  EXPECT_FALSE(w.pc->running) << "standing still, the run button alone does not run";
  EXPECT_FALSE(loop->isPlaying());

  w.input.SetAxis("Vertical", 1);
  w.Frames(1);
  EXPECT_FLOAT_EQ(w.pc->speed, w.pc->normalspeed) << "the first step is a walk";
  w.Seconds(0.3f);
  EXPECT_TRUE(w.pc->running);
  EXPECT_FLOAT_EQ(w.pc->speed, w.pc->runspeed);
  EXPECT_NEAR(w.cc->velocity().z, w.pc->runspeed, 0.1f);
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_EQ(loop->clip, w.pc->runloop);

  w.input.Release("Fire2");
  w.Seconds(0.2f);
  EXPECT_EQ(loop->clip, w.pc->walkloop);
  w.input.ClearAxis("Vertical");
  w.Seconds(0.3f);
  EXPECT_FALSE(loop->isPlaying()) << "standing still pauses the step loop";
}

// The cry just played moves to index 0 and is left out of the next pick, so a list cut to one
// entry has nothing left to play. No frames run between the hits, so the hit points fall by
// exactly 10 each: 1000 - 6 x 10 = 940.
TEST(PlayerController, PainSoundsNeverRepeatAndTooFewPlayNone) {
  ControllerWorld w;
  w.Seconds(0.3f);
  engine::AudioSource* voice = w.pc->secondVoice.get();
  ASSERT_TRUE(voice);
  std::string last;
  for (int i = 0; i < 6; ++i) {
    const int before = voice->playCount();
    w.pc->Damage(10);
    ASSERT_EQ(voice->playCount(), before + 1);
    ASSERT_TRUE(voice->lastPlayedClip());
    const std::string played = voice->lastPlayedClip()->name();
    EXPECT_NE(played, last);
    EXPECT_EQ(w.pc->hurtsounds[0], played) << "the last cry moves to the front";
    last = played;
  }
  EXPECT_NEAR(w.pc->hitpoints, 940, 1e-3f);
  w.pc->hurtsounds.resize(1);
  const int before = voice->playCount();
  w.pc->Damage(10);
  EXPECT_EQ(voice->playCount(), before);
  EXPECT_NEAR(w.pc->hitpoints, 930, 1e-3f) << "the damage counts even without a cry";
}

TEST(PlayerController, HeadAndWeaponClipsFollowTheGaitAndTheJump) {
  ControllerWorld w;
  engine::Node* head = w.scene->FindByName("Head");
  engine::Node* weapon = w.scene->FindByName("Weapon Root");
  ASSERT_TRUE(head && weapon);
  auto* headAnim = head->GetComponent<engine::Animator>();
  auto* weaponAnim = weapon->GetComponent<engine::Animator>();
  ASSERT_TRUE(headAnim && weaponAnim);
  w.Seconds(2);  // settled, and past the first jump time
  EXPECT_EQ(headAnim->currentName(), "Idle");

  // Walking: both play the walk, and the view dips at the footfalls.
  w.input.SetAxis("Vertical", 1);
  // Bob and sway are cycles, so the extremes over 45 frames are kept; a single sample could fall
  // near the neutral point.
  float lowest = 0, widest = 0;
  for (int i = 0; i < 45; ++i) {
    w.Frames(1);
    lowest = std::min(lowest, head->localPosition().y);
    widest = std::max(widest, std::fabs(weapon->localPosition().x));
  }
  EXPECT_EQ(headAnim->currentName(), "Walk");
  EXPECT_EQ(weaponAnim->currentName(), "Walk");
  EXPECT_LT(lowest, -0.02f) << "the head bobs";
  EXPECT_GT(widest, 0.005f) << "the weapon sways";

  // Running carries the weapon low.
  w.input.Hold("Fire2");
  w.Seconds(1);
  EXPECT_EQ(weaponAnim->currentName(), "Run");
  EXPECT_LT(weapon->localPosition().y, -0.04f);
  w.input.Release("Fire2");
  w.input.ClearAxis("Vertical");
  w.Seconds(1.5f);
  EXPECT_EQ(headAnim->currentName(), "Idle");

  // A jump goes up, hangs while airborne, lands and settles back.
  std::vector<std::string> seen;
  w.input.Hold("Jump");
  w.Frames(1);
  w.input.Release("Jump");
  // Only changes of clip are recorded, so the list is the exact order of states, however long each
  // lasts. The first sample comes two frames after the press, by when the jump clip must be
  // playing.
  for (int i = 0; i < 90; ++i) {
    w.Frames(1);
    if (seen.empty() || seen.back() != headAnim->currentName()) seen.push_back(headAnim->currentName());
  }
  const std::vector<std::string> expected = {"Jump", "Air", "Land", "Idle"};
  EXPECT_EQ(seen, expected);
  EXPECT_NEAR(head->localPosition().y, 0, 0.01f);
  // The camera under the head keeps its own stance height.
  EXPECT_NEAR(w.scene->FindByName("Main Camera")->localPosition().y, 1.75f, 0.01f);
}

TEST(PlayerController, DeathReplacesThePlayerWithTheDeadBody) {
  ControllerWorld w;
  w.Seconds(0.3f);
  // More than the full 1000 points, sent by message name through the node instead of by a direct
  // call. The check afterwards goes through the scene by name, since pc no longer points to a live
  // player.
  w.pc->node().SendMessage("Damage", 1500.0f);
  w.Frames(2);
  EXPECT_EQ(w.scene->FindByName("Player"), nullptr);
  EXPECT_NE(w.scene->FindByName("Dead Player"), nullptr);
}

TEST(Ladder1, HandsTheControllerThePointOfTheLadderLineAtItsHeight) {
  struct Case {
    engine::Vec3 bottom, top;
    float y;
    engine::Vec3 wanted;
  };
  const Case cases[] = {
      {{0, 0, 13.6f}, {0, 4.4f, 13.6f}, 2, {0, 2, 13.6f}},  // upright: straight above the foot
      {{0, 0, 0}, {0, 4, 2}, 2, {0, 2, 1}},                  // leaning: half way up, half way along
      {{1, 0, 1}, {5, 0, 1}, 0.5f, {1, 0.5f, 1}},            // level: no height to share out
  };
  // The player stands at x = z = 7, off every ladder line, so the expected x and z can only come
  // from the ladder. The trigger is called directly with no frame after it, so the controller has
  // not yet acted on the result. For the leaning case, y = 2 of 4 is half way, giving z = 1.
  for (const Case& c : cases) {
    ControllerWorld w;
    w.Frames(1);
    auto* ladder = w.scene->FindByName("Ladder")->GetComponent<Ladder1>();
    w.scene->FindByName("Ladder Bottom")->SetPosition(c.bottom);
    w.scene->FindByName("Ladder Top")->SetPosition(c.top);
    w.Put({7, c.y, 7});
    ladder->OnTriggerStay(*w.pc->node().GetComponent<engine::CapsuleCollider>());
    EXPECT_TRUE(ladder->test);
    EXPECT_TRUE(w.pc->climbladder);
    EXPECT_NEAR(glm::length(w.pc->ladderposition - c.wanted), 0, 1e-4f);
  }
}

TEST(Ladder1, TheControllerClimbsItAtClimbSpeedWithTheWeaponAwayAndStepsOntoTheTower) {
  ControllerWorld w;
  w.Seconds(2);
  w.Put({0, 0, 12.9f});  // at the ladder's foot, facing it
  w.Frames(3);
  w.input.Tap("Jump");  // off the ground: the ladder takes over
  w.input.SetAxis("Vertical", 1);
  bool climbed = false;
  for (int i = 0; i < 30; ++i) {
    w.Frames(1);
    // Climbing may begin on any of these frames, so one sighting is enough. The speed is read
    // after the loop, with the forward axis still held.
    climbed |= w.pc->Climbing();
  }
  ASSERT_TRUE(climbed);
  EXPECT_TRUE(w.pc->inventory->hideweapons);
  EXPECT_NEAR(w.cc->velocity().y, w.pc->climbspeed, 0.1f);
  // At the top the controller has to let go of the ladder and carry the player forward onto the
  // roof. The axis is cleared and another second run before checking that the player rests there
  // with the weapon back.
  w.Seconds(2.5f);
  w.input.ClearAxis("Vertical");
  w.Seconds(1);
  EXPECT_FALSE(w.pc->climbladder);
  EXPECT_NEAR(w.foot().y, 4, 0.05f) << "on the tower's roof";
  EXPECT_GT(w.foot().z, 14.2f);
  EXPECT_FALSE(w.pc->inventory->hideweapons);
}

}  // namespace
