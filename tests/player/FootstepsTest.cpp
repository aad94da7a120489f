// Step sounds on the real player: the head bob's footfalls reach the
// footsteps, which choose the set by what the player is on.
#include <gtest/gtest.h>

#include <vector>

#include "PlayerWorld.h"
#include "engine/audio/AudioSource.h"
#include "player/Footsteps.h"

using playertest::Box;
using playertest::PlayerWorld;

namespace {

// The component sits on the camera rig and not on the player's body, so the rig is the node to
// search.
Footsteps* StepsOf(PlayerWorld& w) { return w.scene->FindByName("Camera Rig")->GetComponent<Footsteps>(); }

// Two thin ground patches on the slab: grass up to z = 5, concrete beyond.
const std::string kGrassThenConcrete =
    Box("Grass", {0, -0.49f, -5}, {20, 1, 20}, R"(, "tag": "Grass")") +
    Box("Concrete", {0, -0.49f, 15}, {20, 1, 20}, R"(, "tag": "Stone")");

// The grass ends and the concrete begins at z = 5. Four seconds of walking from z = 0 must carry
// the player across that line with footfalls on both sides.
TEST(Footsteps, WalkingFromGrassOntoConcreteChangesTheSetAtTheNextFootfall) {
  PlayerWorld w(kGrassThenConcrete, {0, 0, 0});
  w.Settle();
  Footsteps* f = StepsOf(w);
  ASSERT_TRUE(f);
  struct Step {
    float z;
    std::string set, clip;
  };
  std::vector<Step> steps;
  w.input.Hold("Forward");
  for (int i = 0; i < 4 * 60; ++i) {
    // The counter is compared around every single frame, so each footfall is stored with the
    // position the player had when it sounded.
    const int before = f->stepsPlayed();
    w.Frames(1);
    if (f->stepsPlayed() != before) steps.push_back({w.position().z, f->lastSet(), f->lastClip()});
  }
  ASSERT_GE(steps.size(), 8u) << "about two footfalls a second while walking";
  bool sawGrass = false, sawStone = false;
  for (const Step& s : steps) {
    SCOPED_TRACE("step at z = " + std::to_string(s.z));
    // The ground under the body's centre decides; the step is heard where
    // the foot comes down.
    if (s.z < 4.8f) EXPECT_EQ(s.set, "grass");
    // Steps between 4.8 and 5.2 may use either set, because the position is read after the frame
    // and can differ slightly from the one that chose the set.
    if (s.z > 5.2f) EXPECT_EQ(s.set, "stone");
    sawGrass |= s.set == "grass";
    sawStone |= s.set == "stone";
    // rfind with a start of 0 can only match at the beginning, so this is a prefix test and the
    // number of the clip does not matter.
    EXPECT_EQ(s.clip.rfind(s.set == "grass" ? "Sounds/Step_Grass" : "Sounds/Step_Stone", 0), 0u) << s.clip;
  }
  EXPECT_TRUE(sawGrass && sawStone);
  auto* voice = f->aSource.get();
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->spatialBlend, 0) << "the step voice is not placed in the world";
  EXPECT_EQ(voice->clip, steps.back().clip);
}

TEST(Footsteps, StandingStillNeverStepsEvenWhenAFootfallArrives) {
  PlayerWorld w(kGrassThenConcrete);
  w.Settle();
  Footsteps* f = StepsOf(w);
  // Sent by name, the way a footfall arrives from elsewhere, so the message route is exercised as
  // well as the refusal to step without movement.
  f->node().SendMessage("FootstepSfx");
  w.Seconds(1.0f);
  EXPECT_EQ(f->stepsPlayed(), 0);
  EXPECT_EQ(f->lastSet(), "none");
}

// The special sets, chosen at one footfall from the walker's state.
TEST(Footsteps, ProneLadderAndWaterUseTheirOwnSetsAndVolumes) {
  struct Case {
    const char* name;
    void (*arrange)(FPSRigidBodyWalker&);
    const char* set;
    float volume;  // of the defaults in the player prefab
  };
  const Case cases[] = {
      {"prone", [](FPSRigidBodyWalker& w) { w.prone = true; }, "prone", 0.7f},
      {"ladder", [](FPSRigidBodyWalker& w) { w.climbing = true; }, "ladder", 0.8f},
      {"wading", [](FPSRigidBodyWalker& w) { w.inWater = true; }, "water", 0.9f},
      {"under water", [](FPSRigidBodyWalker& w) { w.inWater = w.holdingBreath = true; }, "water", 0.45f},
  };
  // A fresh world for each case keeps the flags of one state from leaking into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerWorld w(kGrassThenConcrete);
    w.Settle();
    Footsteps* f = StepsOf(w);
    c.arrange(*w.walker);
    // Movement is needed or the footfall would be ignored. No frame runs between arranging the
    // state and the call, so neither the walker nor the input can overwrite the values set by
    // hand.
    w.controls->moveY = 1;
    f->FootstepSfx();
    EXPECT_EQ(f->lastSet(), c.set);
    EXPECT_NEAR(f->aSource->volume, c.volume, 1e-4f);
  }
}

TEST(Footsteps, SilentLadderSilentLandingAndAnEmptySetRepeatsTheLastClip) {
  PlayerWorld w(kGrassThenConcrete);
  w.Settle();
  Footsteps* f = StepsOf(w);
  w.controls->moveY = 1;

  w.walker->climbing = w.walker->noClimbingSfx = true;
  f->FootstepSfx();
  EXPECT_EQ(f->stepsPlayed(), 0) << "a ladder without climbing sounds";
  // Cleared before the next check, otherwise the silent ladder could hide a landing rule that does
  // not work.
  w.walker->climbing = w.walker->noClimbingSfx = false;

  // A landing 0.2 s ago must mute the step and one a full second ago must not, so the pause has to
  // end somewhere between the two.
  w.walker->landStartTime = w.now() - 0.2f;
  f->FootstepSfx();
  EXPECT_EQ(f->stepsPlayed(), 0) << "too soon after a landing";
  w.walker->landStartTime = w.now() - 1;

  f->materialType = "Grass";
  f->FootstepSfx();
  ASSERT_EQ(f->stepsPlayed(), 1);
  const std::string grass = f->lastClip();
  // With nothing to pick from, the footfall still counts and plays, but both clip and volume stay
  // those of the grass step. Code that applied the metal volume first would fail the last check.
  f->metalSteps.clear();
  f->materialType = "Metal";
  f->FootstepSfx();
  EXPECT_EQ(f->stepsPlayed(), 2);
  EXPECT_EQ(f->lastClip(), grass) << "an empty metal set keeps the grass clip";
  EXPECT_NEAR(f->aSource->volume, f->grassStepVol, 1e-4f);
}

TEST(Footsteps, OnATerrainTheHeaviestTextureUnderfootChoosesTheSet) {
  // A 20 x 20 m terrain of 2 x 2 cells and three layers; the player stands
  // on cell (1, 1): texture 2 weighs 0.6, texture 0 0.4.
  const std::string terrain =
      R"({ "name": "Terrain", "position": [-10, -0.48, -10], "scale": [1, 1, 1],
           "components": [ { "type": "BoxCollider", "center": [10, 0, 10], "size": [20, 1, 20] },
                           { "type": "Terrain", "size": [20, 0, 20], "alphamapWidth": 2, "alphamapHeight": 2,
                             "alphamapLayers": 3,
                             "alphamaps": [1,0,0, 1,0,0, 1,0,0, 0.4,0,0.6] } ] },)";
  // The override maps texture 2 to the stone set, which is what turns the heaviest layer under the
  // player into a stone step.
  PlayerWorld w(terrain, {5, 0, 5}, R"(, "overrides": { "Camera Rig": { "components": [ { "type": "Footsteps", "stoneTerrainIndex1": 2 } ] } })");
  w.Settle();
  Footsteps* f = StepsOf(w);
  EXPECT_EQ(f->stoneTerrainIndex1, 2);
  EXPECT_TRUE(f->onTerrain) << "the walker tells the footsteps it stands on the terrain";
  // The terrain starts at -10, so x = 5 lies 15 m into its 20 m, which is 1.5 cells and falls in
  // cell 1. For -5 it is 0.5, cell 0, where texture 0 has all the weight. At 500 the result would
  // be cell 51, so it has to be held to cell 1.
  EXPECT_EQ(f->GetTerrainTextureIndex({5, 0, 5}), 2);
  EXPECT_EQ(f->GetTerrainTextureIndex({-5, 0, -5}), 0);
  EXPECT_EQ(f->GetTerrainTextureIndex({500, 0, 500}), 2) << "off the map reads the border cell";
  w.controls->moveY = 1;
  f->FootstepSfx();
  EXPECT_EQ(f->lastSet(), "stone");
  EXPECT_EQ(f->terrainIndex, 2);
}

}  // namespace
