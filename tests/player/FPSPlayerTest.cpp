// The player hub: damage, read-outs, death, healing, bullet time and the aim
// state, on the real player prefab.
#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/HealthText.h"
#include "player/LevelLoadFade.h"
#include "player/WorldRecenter.h"

using playertest::PlayerWorld;

namespace {

// Looks the component up again on each call, so a test that reads the text, deals damage and reads
// again sees the live component and not a saved copy.
engine::Text* HealthReadout(PlayerWorld& w) { return w.player->healthUiObj->GetComponent<engine::Text>(); }

TEST(FPSPlayer, StartsTheClockAtFullSpeedAndLinksThePlayerParts) {
  PlayerWorld w;
  // Stopped before the first frame runs, so the 1 read afterwards can only have been written
  // during the player's first frame.
  w.engine->clock().timeScale = 0;  // as a mission left from the pause panel would
  w.Frames(1);
  EXPECT_EQ(w.engine->clock().timeScale, 1);
  EXPECT_EQ(w.player->InputComponent.get(), w.controls);
  EXPECT_EQ(w.player->FPSWalkerComponent.get(), w.walker);
  EXPECT_EQ(w.player->MouseLookComponent.get(), w.look);
  EXPECT_EQ(w.player->CameraControlComponent.get(), w.camera);
  EXPECT_FALSE(w.look->node().IsDescendantOf(&w.player->node())) << "the rig does not ride the body";
}

// The override switches on a single field of the prefab's FPSPlayer. Both the body and the camera
// rig must then lose their parent, and the rig has to keep its own children, which the path to
// Main Camera proves.
TEST(FPSPlayer, WithRemoveParentRootThePlayerPartsBecomeRootsAtStart) {
  PlayerWorld w("", {0, 0, 0},
                R"(, "overrides": { "Player": { "components": [ { "type": "FPSPlayer", "removeParentRoot": true } ] } })");
  w.Frames(1);
  EXPECT_EQ(w.player->node().parent(), nullptr);
  EXPECT_EQ(w.look->node().parent(), nullptr);
  EXPECT_TRUE(w.scene->Find("/Player"));
  EXPECT_TRUE(w.scene->Find("/Camera Rig/Main Camera"));
  // The old root is looked up one frame after the parts were seen to be free, which leaves room
  // for a destroy that only takes effect at the end of a frame.
  w.Frames(1);
  EXPECT_FALSE(w.scene->Find("/Player Root")) << "the emptied root is destroyed";
}

TEST(FPSPlayer, DamageLowersHitPointsAndColoursTheReadout) {
  PlayerWorld w;
  w.Frames(2);
  // The mission's HUD shows the percentage; the player's own read-out is
  // hidden in the prefab. Shown here to read it.
  w.player->healthUiObj->SetActive(true);
  w.Frames(1);
  EXPECT_EQ(HealthReadout(w)->text, "Health : 100");
  // The resting colour is read from the running HUD at full health, so restyling the prefab does
  // not break the comparison below.
  const engine::Color normal = HealthReadout(w)->color;
  struct Step {
    float damage, left;
    bool yellow, red;
  };
  // The hits add up on one player, so the order of the steps matters: 100 - 10 = 90 stays normal,
  // 90 - 50 = 40 turns yellow, 40 - 15 = 25 turns red. The two colour limits may move without
  // failing this test as long as 90, 40 and 25 stay in their bands.
  for (const Step s : {Step{10, 90, false, false}, Step{50, 40, true, false}, Step{15, 25, false, true}}) {
    w.player->ApplyDamage(s.damage, nullptr, false);
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.player->hitPoints, s.left);
    EXPECT_EQ(HealthReadout(w)->text, "Health : " + std::to_string(int(s.left)));
    const engine::Color c = HealthReadout(w)->color;
    const engine::Color expected = s.red ? engine::Color{1, 0, 0, 1} : s.yellow ? engine::Color{1, 0.92f, 0.016f, 1} : normal;
    EXPECT_EQ(c, expected) << "at " << s.left;
  }
  EXPECT_TRUE(w.player->painFadeObj->activeSelf()) << "each hit flashes";
  // The last hit was 15, a small one, so its clip must have replaced whatever the hit of 50 before
  // it played.
  EXPECT_EQ(w.player->otherfx.lastClip(), "Sounds/PainLittle");
}

// Forward is held from before the death and is not released, so the walker coming to rest later
// shows that it ignores live input, not that the input ended.
TEST(FPSPlayer, DeathIsFinalSilencesMovementAndFadesOut) {
  PlayerWorld w;
  w.Settle();
  w.input.Hold("Forward");
  w.Frames(10);
  w.player->ApplyDamage(120, nullptr, false);
  w.Frames(1);
  EXPECT_FLOAT_EQ(w.player->hitPoints, -20) << "shown under zero by default";
  EXPECT_EQ(w.player->otherfx.lastClip(), "Sounds/Die");
  // Counted after the death cry, so that one sound is allowed and any later one changes the
  // number.
  const int sounds = w.player->otherfx.playCount();
  w.player->ApplyDamage(30, nullptr, false);
  w.player->HealPlayer(50, false);
  EXPECT_FLOAT_EQ(w.player->hitPoints, -20) << "after death hits and heals change nothing";
  EXPECT_EQ(w.player->otherfx.playCount(), sounds) << "and make no sound";

  auto* fade = w.player->levelLoadFadeObj->GetComponent<engine::Image>();
  w.Seconds(0.6f);
  EXPECT_TRUE(w.player->levelLoadFadeObj->activeSelf());
  // 0.6 s of a 1.2 s fade is an alpha of 0.5. The tolerance of 0.1 equals 0.12 s of fading, enough
  // for the frames spent before the fade begins.
  EXPECT_NEAR(fade->color.a, 0.5f, 0.1f) << "halfway through the 1.2 s fade to black";
  w.Seconds(1.5f);
  // Only the horizontal speed counts, so settling or falling under gravity does not disturb the
  // check.
  EXPECT_LT(glm::length(glm::vec2(w.velocity().x, w.velocity().z)), 0.3f) << "the walker stops steering";
  EXPECT_NEAR(w.walker->midPos, w.walker->proneCamHeight, 1e-6f) << "the view drops to the floor";
  EXPECT_FALSE(w.look->enabled()) << "no more looking around";

  // With showHpUnderZero off the first later hit sets exactly 0.
  w.player->showHpUnderZero = false;
  // The hit points stand at -20 here, so this hit must raise them to 0. Subtracting as usual would
  // give -25.
  w.player->ApplyDamage(5, nullptr, false);
  EXPECT_EQ(w.player->hitPoints, 0);
}

TEST(FPSPlayer, InvulnerableHitsStillFlashAndHealingStopsAtTheMaximum) {
  PlayerWorld w;
  w.Frames(2);
  w.player->invulnerable = true;
  w.player->ApplyDamage(40, nullptr, false);
  EXPECT_EQ(w.player->hitPoints, 100);
  EXPECT_TRUE(w.player->painFadeObj->activeSelf());
  EXPECT_EQ(w.player->otherfx.lastClip(), "Sounds/PainBig") << "over 30 is a big hit";

  w.player->invulnerable = false;
  // The maximum is lifted above the current 100 so the clamp can be seen: 100 + 30 would be 130
  // and must stop at 120. The negative heal then starts from 120 and leaves 110.
  w.player->maximumHitPoints = 120;
  w.player->HealPlayer(30, false);
  EXPECT_EQ(w.player->hitPoints, 120);
  w.player->HealPlayer(-10, false);
  EXPECT_EQ(w.player->hitPoints, 110) << "a negative heal is damage";
}

TEST(FPSPlayer, DamageKicksTheCameraWhichDriftsBackToRest) {
  PlayerWorld w;
  w.Seconds(1.5f);  // past the fast return of the first second
  engine::Node& cam = w.camera->node();
  w.player->ApplyDamage(10, nullptr, false);
  // Read with no frame in between, so the kick has to be applied inside ApplyDamage itself. A 0.15
  // slerp toward 50 degrees turns the camera by 7.5, comfortably above the 5 asked for.
  const float kicked = glm::angle(cam.localRotation());
  EXPECT_GT(kicked, glm::radians(5.0f)) << "a full 0.15 slerp toward at least 50 degrees";
  w.Seconds(2.0f);
  EXPECT_LT(glm::angle(cam.localRotation()), kicked * 0.1f);
}

TEST(FPSPlayer, BulletTimeEasesTheClockDownScalesThePhysicsStepAndEasesBack) {
  PlayerWorld w;
  w.Frames(2);
  // Taken before slow motion starts, since the step is changed along with the time scale and must
  // return to exactly this value.
  const float baseStep = w.engine->clock().fixedDeltaTime;
  w.player->StartSequence(w.player->ActivateBulletTime(2));
  EXPECT_TRUE(w.player->bulletTimeActive);
  w.player->StartSequence(w.player->ActivateBulletTime(2));  // a second call does nothing
  w.Seconds(1.0f);
  EXPECT_NEAR(w.engine->clock().timeScale, 0.35f, 1e-4f);
  EXPECT_NEAR(w.engine->clock().fixedDeltaTime, baseStep * 0.35f, 1e-5f);
  EXPECT_EQ(w.player->otherfx.lastClip(), "Sounds/BulletTimeEnter");

  // 2 s of game time at about a third of real speed, then the 0.1 s check.
  const double start = w.engine->clock().time;
  while (w.player->bulletTimeActive) w.Frames(1);
  // The second that ran before this measurement used up less than one second of the two, because
  // the clock was already slowing. More than one second of game time must therefore remain.
  EXPECT_GT(w.engine->clock().time - start, 1.0);
  w.Seconds(2.0f);
  EXPECT_EQ(w.engine->clock().timeScale, 1);
  EXPECT_NEAR(w.engine->clock().fixedDeltaTime, baseStep, 1e-6f);

  // A paused clock is left alone.
  w.player->StartSequence(w.player->ActivateBulletTime(2));
  // Stopped by hand straight after the start, while the clock would still be easing down. Ten
  // frames of a running sequence must not lift it from zero, or slow motion would undo a pause.
  w.engine->clock().timeScale = 0;
  w.Frames(10);
  EXPECT_EQ(w.engine->clock().timeScale, 0);
}

TEST(FPSPlayer, BothModeZoomTogglesOnATapAndHoldsOnALongPress) {
  PlayerWorld w;
  w.Frames(2);
  // No Ironsights on this player: the zoom mode falls back to both (0.4 s).
  w.input.Hold("Zoom");
  w.Seconds(0.3f);
  EXPECT_TRUE(w.player->zoomed);
  w.input.Release("Zoom");
  w.Frames(2);
  EXPECT_TRUE(w.player->zoomed) << "a 0.3 s tap keeps the sights up";
  w.input.Hold("Zoom");
  w.Frames(2);
  EXPECT_FALSE(w.player->zoomed) << "the next press takes them down";
  w.input.Release("Zoom");
  w.Frames(2);

  // The sights are down at this point, so this press raises them and starts a new hold. At 0.5 s
  // it passes the 0.4 s limit that the 0.3 s tap stayed under, and the release now lowers them.
  w.input.Hold("Zoom");
  w.Seconds(0.5f);
  EXPECT_TRUE(w.player->zoomed);
  w.input.Release("Zoom");
  w.Frames(2);
  EXPECT_FALSE(w.player->zoomed) << "released after 0.5 s: held aim ends";
}

TEST(FPSPlayer, HitMarkerShowsForThreeTenthsOfASecond) {
  PlayerWorld w;
  w.Frames(2);
  w.player->UpdateHitTime();
  w.Frames(1);
  EXPECT_TRUE(w.player->hitmarkerUiObj->activeSelf());
  EXPECT_EQ(w.player->hitmarkfx.lastClip(), "Sounds/HitMarker");
  // Together with the frame above this is about 0.37 s, a few frames past the 0.3 s limit.
  w.Seconds(0.35f);
  EXPECT_FALSE(w.player->hitmarkerUiObj->activeSelf());
}

}  // namespace

namespace {

TEST(WorldRecenter, FarFromTheOriginEverythingButTheFadeOverlayShiftsBack) {
  PlayerWorld w(R"({ "name": "Overlay", "layer": 14, "position": [5, 0, 0] },)");
  w.Frames(2);
  engine::Node* ground = w.scene->FindByName("Ground");
  engine::Node* overlay = w.scene->FindByName("Overlay");
  w.player->node().SetPosition({650, 1, 0});
  w.Frames(1);
  EXPECT_EQ(ground->position().x, 0) << "within 700 m nothing moves";

  // Neither coordinate reaches 700 alone, but the distance is sqrt(500² + 600²), about 781 m. A
  // check made per axis would miss this case.
  w.player->node().SetPosition({500, 1, 600});
  w.Frames(1);
  EXPECT_NEAR(w.position().x, 0, 0.01f);
  EXPECT_NEAR(w.position().z, 0, 0.01f);
  EXPECT_NEAR(w.position().y, 1, 0.05f) << "heights are kept";
  // The ground started at the origin, so it must move by exactly the player's offset with the sign
  // reversed. That keeps the player over the same spot of the level.
  EXPECT_NEAR(ground->position().x, -500, 0.01f);
  EXPECT_NEAR(ground->position().z, -600, 0.01f);
  EXPECT_EQ(overlay->position().x, 5);
  EXPECT_NEAR(w.player->WorldRecenterComponent->worldRecenterTime, w.now(), 1e-4f);
}

}  // namespace
