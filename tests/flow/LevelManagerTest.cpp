// The mission controller: placement, the end-of-mission checks and their
// timing, and what it does with a broken scene. The main paths also run as
// scenario scripts (tests/scripts/mission_*.lsc); these pin the frame-exact
// timing and the failure handling the scripts cannot reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MissionWorld.h"
#include "enemies/CharacterDamage.h"
#include "engine/render/MeshRenderer.h"
#include "flow/LevelManager.h"
#include "player/FPSPlayer.h"
#include "player/SmoothMouseLook.h"

namespace {

using flowtest::LogCapture;
using flowtest::MissionWorld;

// A one-level scene built around the controller, with knobs for the faults.
struct SmallMission {
  // The defaults describe a working mission; each fault test changes only the knob it is about.
  int targets = 1;
  bool withRoute = true;
  int uniforms = 5;

  std::string Json() const {
    std::string materials;
    // The names U0, U1 and so on differ from the authored Own0 to Own2, so a test can tell a drawn
    // uniform from one that was left alone.
    for (int i = 0; i < uniforms; ++i) materials += std::string(i ? ", " : "") + "\"U" + std::to_string(i) + "\"";
    std::string segments;
    // The HUD's health bar has five segments and switches the first child of each, so every one
    // needs a Fill.
    for (int i = 0; i < 5; ++i)
      segments += std::string(i ? "," : "") + R"({ "name": "S", "children": [ { "name": "Fill" } ] })";
    std::string targetNodes;
    for (int t = 0; t < targets; ++t) {
      // Targets start inactive because switching them on is part of the placement under test. The
      // onDie entry links a death to the HUD's tally. Of the three meshes only the third, M2, is
      // given a uniform, so their order matters.
      targetNodes += std::string(t ? "," : "") + R"({ "name": "T", "active": false, "components": [
          { "type": "AI")" + (withRoute ? std::string(R"(, "waypointGroup": "/Routes/R")") : "") + R"( },
          { "type": "CharacterDamage", "onDie": [ { "target": "/HUD", "component": "GameUI", "method": "TargetsCounter" } ] } ],
        "children": [ { "name": "Model", "children": [ { "name": "Bones" }, { "name": "Meshes", "children": [
          { "name": "M0", "components": [ { "type": "MeshRenderer", "material": "Own0" } ] },
          { "name": "M1", "components": [ { "type": "MeshRenderer", "material": "Own1" } ] },
          { "name": "M2", "components": [ { "type": "MeshRenderer", "material": "Own2" } ] } ] } ] } ] })";
    }
    // The start point at (3, 0, 4) and the waypoint at (10, 0, -6) are the positions the placement
    // test expects for the player and the target.
    return R"({ "nodes": [
      { "name": "Player", "components": [ { "type": "FPSPlayer" } ],
        "children": [ { "name": "Cam", "components": [ { "type": "SmoothMouseLook" } ] } ] },
      { "name": "HUD", "components": [ { "type": "GameUI", "time": "Time", "healthText": "Health",
          "targets": "Targets", "level": "Level", "healthImage": "Bar", "fpsPlayer": "/Player",
          "levelManager": "/LM" } ],
        "children": [
          { "name": "Time", "components": [ { "type": "Text" } ] },
          { "name": "Health", "components": [ { "type": "Text" } ] },
          { "name": "Targets", "components": [ { "type": "Text" } ] },
          { "name": "Level", "components": [ { "type": "Text" } ] },
          { "name": "Bar", "children": [ )" + segments + R"( ] },
          { "name": "Success", "active": false },
          { "name": "Fail", "active": false } ] },
      { "name": "Points", "children": [ { "name": "P1", "position": [3, 0, 4], "rotation": [10, 90, 0] } ] },
      { "name": "Routes", "children": [ { "name": "R", "children": [ { "name": "W1", "position": [10, 0, -6] } ] } ] },
      { "name": "LM", "components": [ { "type": "LevelManager", "player": "/Player", "smoothMouseLook": "/Player/Cam",
          "playerPoints": "/Points", "wayPoints": "/Routes", "soldierMaterials": [ )" + materials + R"( ],
          "gameUI": "/HUD", "missionSuccess": "/HUD/Success", "missionFail": "/HUD/Fail" } ],
        "children": [ { "name": "Level 1", "children": [ )" + targetNodes + R"( ] } ] } ] })";
  }
};

// The small scene leaves out what the controller does not read (the
// player's rig, the start sound, the weapons), and those complaints are
// expected.
struct SmallWorld {
  // Declared before the world, the capture is already in place when the world is built and
  // outlives it.
  LogCapture quiet;
  MissionWorld world;
  bool Load(const SmallMission& m) {
    // The scene holds only "Level 1", so the stored level must be 1 before the scene goes in.
    world.prefs().SetInt("LevelId", 1);
    auto scene = std::make_unique<engine::Scene>("small", 1);
    engine::SceneFileError error;
    if (!engine::LoadSceneText(m.Json(), "small.json", *scene, &error)) {
      // This records the parse error without stopping the test; the false return lets the caller's
      // ASSERT do that.
      ADD_FAILURE() << error.ToString();
      return false;
    }
    world.engine->SetScene(std::move(scene));
    // The tests look at the placement as soon as Load returns, so the first frame is run here.
    world.Frames(1);
    return true;
  }
};

std::string Material(const MissionWorld& w, const std::string& path) {
  auto* r = w.Get<engine::MeshRenderer>(path);
  // A wrong path gives a text that matches no material, so the comparison fails with a readable
  // message and nothing is dereferenced.
  return r ? r->material : "<none>";
}

TEST(LevelManagerPlacement, TheViewStartsFromTheStartPointsOrientation) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(5));
  // Children are counted from 0, so the start point of level 5 is #4.
  engine::Node* point = w.Find("/PlayerPoints/#4");
  auto* look = w.Get<SmoothMouseLook>("/Player Root/Camera Rig");
  const engine::Quat expected = engine::EulerDegrees(point->eulerAngles());
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
  // only its size is compared.
  EXPECT_NEAR(std::abs(glm::dot(look->originalRotation, expected)), 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(look->originalRotation, point->rotation())), 1.0f, 1e-5f);
  EXPECT_EQ(w.Find("/Player Root/Player")->rotation(), engine::Quat(1, 0, 0, 0)) << "the player's own rotation is left alone";
}

TEST(LevelManagerPlacement, UniformsAreDrawnPerTargetFromTheWorldGenerator) {
  // The heaviest level in two runs with one seed, and once with another.
  auto uniforms = [](uint64_t seed) {
    // Each call builds its own world, so the generator starts afresh from the seed and no draw
    // carries over from an earlier run.
    MissionWorld w(seed);
    // An ASSERT would not compile here, since it returns nothing and this lambda returns a list.
    EXPECT_TRUE(w.Load(24));
    std::vector<std::string> worn;
    auto* manager = w.Get<LevelManager>("/LevelManager");
    for (int t = 1; t <= 16; ++t) {
      const std::string meshes = "/LevelManager/Level 24/Target " + std::to_string(t) + "/Model/Meshes/";
      const std::string body = Material(w, meshes + "Body");
      // Children 0 and 1 (helmet; face, hands and kit) keep their own.
      EXPECT_EQ(Material(w, meshes + "Headgear"), "Materials/Soldier_Gear");
      EXPECT_EQ(Material(w, meshes + "Gear"), "Materials/Soldier_Gear");
      const auto& all = manager->soldierMaterials;
      // Only the first kUniformCount entries may be drawn; a material further down the list counts
      // as a failure.
      EXPECT_NE(std::find(all.begin(), all.begin() + LevelManager::kUniformCount, body),
                all.begin() + LevelManager::kUniformCount)
          << body;
      worn.push_back(body);
    }
    return worn;
  };
  const auto first = uniforms(7);
  EXPECT_EQ(uniforms(7), first) << "a seed replays the same uniforms";
  EXPECT_NE(uniforms(8), first);
}

TEST(LevelManagerChecks, TheFailPanelComesOnTheFrameTheCountdownReachesZero) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  // Level 1 starts at 2:00, so this stops half a second before the last tick.
  w.Seconds(119.5);
  ASSERT_EQ(w.Text("/HUD/Time"), "0:01");
  // The panel is checked before each step, so it must be absent on every frame that still shows
  // 0:01. The frame that brings 0:00 ends the loop, and the panel must already be there, with no
  // delay. The limit of 60 frames keeps a stuck countdown from looping forever.
  for (int frame = 0; frame < 60 && w.Text("/HUD/Time") != "0:00"; ++frame) {
    EXPECT_FALSE(w.Active("/HUD/MissionFail"));
    w.Frames(1);
  }
  ASSERT_EQ(w.Text("/HUD/Time"), "0:00");
  EXPECT_TRUE(w.Active("/HUD/MissionFail"));
}

TEST(LevelManagerChecks, AOneTargetLevelIsWonOnTheKillingFrameAndShownOnce) {
  SmallWorld s;
  ASSERT_TRUE(s.Load(SmallMission{}));
  MissionWorld& w = s.world;
  EXPECT_EQ(w.Text("/HUD/Targets"), "0/1");
  // With one level unlocked, winning level 1 should raise the value to 2.
  w.prefs().SetInt("UnlockedLevels", 1);

  w.Get<CharacterDamage>("/LM/Level 1/T")->ApplyDamage(500, {}, {}, nullptr, true, false, nullptr, 0);
  // No frame has run since the hit, so the tally is raised by the death event itself.
  EXPECT_EQ(w.Text("/HUD/Targets"), "1/1");
  const double killedAt = w.engine->clock().time;
  while (!w.Active("/HUD/Success") && w.engine->clock().time < killedAt + 3) w.Frames(1);
  // The win is seen on the frame after the kill (the kill landed between
  // frames), and the panel follows 1.2 s after that.
  EXPECT_NEAR(w.engine->clock().time - killedAt, LevelManager::kPanelDelay + flowtest::kFrame, 1e-3);
  w.Seconds(2);
  // Two more seconds pass with all targets still dead; the value stays at 2, so the win is not
  // credited again on later frames.
  EXPECT_EQ(w.prefs().GetInt("UnlockedLevels", 1), 2);
}

TEST(LevelManagerChecks, AFailAfterTheWinStillBringsTheFailPanel) {
  SmallWorld s;
  ASSERT_TRUE(s.Load(SmallMission{}));
  MissionWorld& w = s.world;
  w.Get<CharacterDamage>("/LM/Level 1/T")->ApplyDamage(500, {}, {}, nullptr, true, false, nullptr, 0);
  // This is longer than the 1.2 s panel delay, so the success panel is already up when the player
  // dies.
  w.Seconds(1.5);
  ASSERT_TRUE(w.Active("/HUD/Success"));
  w.Get<FPSPlayer>("/Player")->ApplyDamage(100, nullptr, false);
  w.Seconds(1.5);
  EXPECT_TRUE(w.Active("/HUD/Fail"));
}

TEST(LevelManagerFaults, ATargetWithoutARouteStopsThePlacement) {
  SmallWorld s;
  const LogCapture& log = s.quiet;
  SmallMission m;
  // Two targets are needed to show that placement stops at the first fault: the second must stay
  // inactive as well. Both are named "T", so they are addressed by index.
  m.targets = 2;
  m.withRoute = false;
  ASSERT_TRUE(s.Load(m));
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "has no patrol route"));
  EXPECT_FALSE(s.world.Active("/LM/Level 1/#0"));
  EXPECT_FALSE(s.world.Active("/LM/Level 1/#1"));
  // The rest of the mission carries on.
  EXPECT_EQ(s.world.Text("/HUD/Targets"), "0/2");
  EXPECT_EQ(s.world.Text("/HUD/Time"), "2:00");
}

TEST(LevelManagerFaults, TooFewUniformsLeaveTheSoldiersDressedAsAuthored) {
  SmallWorld s;
  const LogCapture& log = s.quiet;
  SmallMission m;
  // One fewer than the small scene's usual five is already too few.
  m.uniforms = 4;
  ASSERT_TRUE(s.Load(m));
  EXPECT_TRUE(log.Has(engine::LogLevel::Error, "soldierMaterials holds 4"));
  EXPECT_TRUE(s.world.Active("/LM/Level 1/T")) << "the targets are switched on before they are dressed";
  // M2 is the mesh that would have been given a uniform, so its own material shows that none was
  // drawn.
  EXPECT_EQ(Material(s.world, "/LM/Level 1/T/Model/Meshes/M2"), "Own2");
}

TEST(LevelManagerFaults, PlacementOnAWellFormedSmallScene) {
  SmallWorld s;
  ASSERT_TRUE(s.Load(SmallMission{}));
  MissionWorld& w = s.world;
  EXPECT_EQ(w.Find("/Player")->position(), engine::Vec3(3, 0, 4));
  EXPECT_EQ(w.Find("/LM/Level 1/T")->position(), engine::Vec3(10, 0, -6));
  EXPECT_EQ(Material(w, "/LM/Level 1/T/Model/Meshes/M0"), "Own0");
  EXPECT_EQ(Material(w, "/LM/Level 1/T/Model/Meshes/M1"), "Own1");
  const std::string worn = Material(w, "/LM/Level 1/T/Model/Meshes/M2");
  // The uniform is drawn at random, so any of U0 to U4 is accepted.
  EXPECT_TRUE(worn.size() == 2 && worn[0] == 'U' && worn[1] >= '0' && worn[1] <= '4') << worn;
}

}  // namespace

namespace {

TEST(LevelManagerChecks, TheMissionStateFollowsTheWinAndALaterLoss) {
  SmallWorld s;
  ASSERT_TRUE(s.Load(SmallMission{}));
  MissionWorld& w = s.world;
  auto* lm = w.Get<LevelManager>("/LM");
  using State = LevelManager::MissionState;
  EXPECT_EQ(lm->missionState(), State::Playing);

  w.Get<CharacterDamage>("/LM/Level 1/T")->ApplyDamage(500, {}, {}, nullptr, true, false, nullptr, 0);
  // The kill landed between frames, and the controller notices it on its next one.
  w.Frames(1);
  EXPECT_EQ(lm->missionState(), State::WonPending);
  const double wonAt = lm->missionStateSince();
  EXPECT_NEAR(wonAt, w.engine->clock().time, 1e-9) << "entered on this frame";
  w.Frames(30);
  EXPECT_EQ(lm->missionState(), State::WonPending) << "still waiting, the wait not restarted";
  // The start time must stay exactly the same while waiting; if each frame set it anew, the delay
  // would never run out.
  EXPECT_EQ(lm->missionStateSince(), wonAt);
  w.Seconds(1.0);
  EXPECT_EQ(lm->missionState(), State::Won);
  // Both changes of state fall on frame boundaries, so the measured wait may differ from the delay
  // by up to two frames.
  EXPECT_NEAR(lm->missionStateSince() - wonAt, LevelManager::kPanelDelay, 2 * flowtest::kFrame);

  w.Get<FPSPlayer>("/Player")->ApplyDamage(100, nullptr, false);
  // A loss is still noticed after the win is complete, and it goes through its own wait before the
  // fail panel.
  w.Frames(2);
  EXPECT_EQ(lm->missionState(), State::LostPending);
  w.Seconds(1.3);
  EXPECT_EQ(lm->missionState(), State::Lost);
  EXPECT_TRUE(w.Active("/HUD/Success") && w.Active("/HUD/Fail")) << "both panels, as a loss after a win gives";
}

}  // namespace
