/*
 * Plays one mission from placement to end panel, taking the outcome from the HUD's texts alone.
 * Start reads the level number, places the player and then the targets, and starts the delayed
 * start sound. LateUpdate then polls the kill tally, the countdown and the health. A win or a
 * health loss is latched in winSeen_ or healthLossSeen_ and starts one waiting sequence that opens
 * the panel, while an expired countdown opens the fail panel directly.
 */
#include "flow/LevelManager.h"

#include "enemies/AI.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "flow/MissionHud.h"
#include "flow/LevelCatalogue.h"
#include "contracts/HudText.h"
#include "contracts/PrefKeys.h"
#include "monetisation/AdsManager.h"
#include "player/SmoothMouseLook.h"

LONGSHOT_COMPONENT(LevelManager);

namespace {

void SceneError(const std::string& message) { engine::Log::Error("<color=red>LevelManager:</color> " + message); }

// The mesh holder of a target: child 1 of its model (child 0).
engine::Node* MeshHolder(engine::Node& target) {
  engine::Node* model = target.child(0);
  return model ? model->child(1) : nullptr;
}

}  // namespace

void LevelManager::Reflect(engine::FieldVisitor& v) {
  v.Field("player", player);
  v.Field("smoothMouseLook", smoothMouseLook);
  v.Field("playerPoints", playerPoints);
  v.Field("wayPoints", wayPoints);
  v.Field("soldierMaterials", soldierMaterials);
  v.Field("gameUI", gameUI);
  v.Field("missionSuccess", missionSuccess);
  v.Field("missionFail", missionFail);
}

void LevelManager::Start() {
  levelId_ = PrefKeys::LevelId.Get();
  SetPlayerPosition(levelId_);
  SpawnEnemies(levelId_);
  StartMission();
  headshotsCounter = 0;
  // Set directly, not through Enter: state_ already begins as Playing, so Enter would return early
  // and leave stateSince_ at 0.
  state_ = MissionState::Playing;
  stateSince_ = engine::Time().time;
}

// The checks run after every Update and after the timers, so a HUD text
// written anywhere in a frame (the countdown's tick, a kill, the health
// read-out) is judged in that same frame.
void LevelManager::LateUpdate() {
  CheckMissionCompleteFlags(levelId_);
  CheckMissionFailFlags();
}

engine::Node* LevelManager::TargetGroup(int levelId) const {
  // Level 1 maps to child 0 and level 24 to child 23; the guard keeps a stored id of 0 from asking
  // for child -1.
  if (levelId < LevelCatalogue::kFirstLevel || levelId > LevelCatalogue::kLastLevel) return nullptr;
  return node().child(levelId - 1);
}

void LevelManager::ReportOnce(bool& reported, const std::string& message) {
  // The HUD checks run on each frame; the caller's flag stays true after the first report, so a
  // lasting fault logs one line instead of one per frame.
  if (reported) return;
  reported = true;
  SceneError(message);
}

// --- placement ---

void LevelManager::SetPlayerPosition(int _levelId) {
  if (!player || !playerPoints || !smoothMouseLook) {
    SceneError("player, playerPoints or smoothMouseLook not set; the player stays where the scene put it");
    return;
  }
  engine::Node* point = playerPoints->child(_levelId - 1);
  if (!point) {
    SceneError("no start point for level " + std::to_string(_levelId));
    return;
  }
  player->SetPosition(point->position());
  // Rebuilt from the start point's Euler angles: the view turns from there.
  // The player's own rotation is left alone.
  smoothMouseLook->originalRotation = engine::EulerDegrees(point->eulerAngles());
}

void LevelManager::SpawnEnemies(int _levelId) {
  engine::Node* group = TargetGroup(_levelId);
  if (!group) {
    SceneError("no target group for level " + std::to_string(_levelId));
    return;
  }
  for (int i = 0; i < group->childCount(); ++i) {
    engine::Node& target = *group->child(i);
    AI* ai = target.GetComponent<AI>();
    engine::Node* route = ai ? ai->waypointGroup.get() : nullptr;
    engine::Node* firstWaypoint = route ? route->child(0) : nullptr;
    // One target without a route ends the placement before EnableEnemies is reached. If the third
    // of five lacks one, the first two have already moved, but none is switched on or dressed
    // here.
    if (!firstWaypoint) {
      SceneError("target " + target.Path() + " has no patrol route with a waypoint; placement stopped");
      return;
    }
    target.SetLocalPosition(firstWaypoint->position());
  }
  EnableEnemies(_levelId);
}

void LevelManager::EnableEnemies(int _levelId) {
  engine::Node* group = TargetGroup(_levelId);
  if (!group) return;
  for (int i = 0; i < group->childCount(); ++i) group->child(i)->SetActive(true);
  LoadRandomMaterials(_levelId);
}

void LevelManager::LoadRandomMaterials(int _levelId) {
  engine::Node* group = TargetGroup(_levelId);
  if (!group) return;
  // Checked before the first draw because the draw's range comes from kUniformCount, not from the
  // list's size: with four materials an index could pass the end.
  if (int(soldierMaterials.size()) < kUniformCount) {
    SceneError("soldierMaterials holds " + std::to_string(soldierMaterials.size()) + " materials, needs " +
               std::to_string(kUniformCount) + "; uniforms not given");
    return;
  }
  for (int i = 0; i < group->childCount(); ++i) {
    engine::Node& target = *group->child(i);
    // One draw per target, whatever its meshes, so the draws stay in step
    // with the child order.
    const std::string& uniform = soldierMaterials[size_t(engine::WorldRandom().Range(0, kUniformCount))];
    engine::Node* holder = MeshHolder(target);
    if (!holder) {
      SceneError("target " + target.Path() + " has no mesh holder (model child 1)");
      continue;
    }
    for (int c = 2; c < holder->childCount(); ++c) {
      engine::Node& mesh = *holder->child(c);
      if (auto* renderer = mesh.GetComponent<engine::MeshRenderer>()) {
        renderer->material = uniform;
      } else {
        SceneError("mesh " + mesh.Path() + " has no MeshRenderer to take the uniform");
      }
    }
  }
}

// --- sequences ---

void LevelManager::StartMission() { StartSequence(StartSoundSequence()); }
void LevelManager::EnableSuccessPanel() { StartSequence(SuccessSequence()); }
void LevelManager::EnableFailPanel() { StartSequence(FailSequence()); }

engine::Sequence LevelManager::StartSoundSequence() {
  co_await engine::Wait(kStartSoundDelay);
  // The setting is read after the wait, so a change made during the first 1.5 s still counts.
  if (PrefKeys::SoundOn()) PlayStartSound();
}

const char* LevelManager::StateName(MissionState state) {
  switch (state) {
    case MissionState::Playing: return "playing";
    case MissionState::WonPending: return "won, panel pending";
    case MissionState::Won: return "won";
    case MissionState::LostPending: return "lost, panel pending";
    case MissionState::Lost: return "lost";
  }
  return "?";
}

void LevelManager::Enter(MissionState state) {
  // Entering the current state again keeps the time it was first entered. No order of states is
  // enforced, so WonPending may be followed by Lost. The log line must be built before state_ is
  // overwritten, as it names both the old and the new state.
  if (state == state_) return;
  stateSince_ = engine::Time().time;
  engine::Log::Info(std::string("LevelManager: mission ") + StateName(state_) + " -> " + StateName(state) + " at " +
                    std::to_string(stateSince_) + " s");
  state_ = state;
}

// One sequence from the first frame the win holds: the panel follows 1.2 s
// after it, as it would if a sequence started on every frame of the wait
// and only the first to finish acted.
engine::Sequence LevelManager::SuccessSequence() {
  co_await engine::Wait(kPanelDelay);
  if (!missionSuccess) {
    SceneError("no missionSuccess panel set");
    co_return;
  }
  if (missionSuccess->activeSelf()) co_return;
  missionSuccess->SetActive(true);
  Enter(MissionState::Won);
  // Only a win on the newest level moves the unlock on: level 5 with 5 unlocked stores 6, while
  // replaying level 3 leaves 5. Winning level 24 stores 25, the value LevelSelection takes as a
  // finished campaign.
  const int levelId = PrefKeys::LevelId.Get();
  const int unlocked = PrefKeys::UnlockedLevels.Get();
  if (levelId == unlocked) PrefKeys::UnlockedLevels.Set(unlocked + 1);
  AdsManager::ShowInterstitialAd();
}

engine::Sequence LevelManager::FailSequence() {
  co_await engine::Wait(kPanelDelay);
  if (!missionFail) {
    SceneError("no missionFail panel set");
    co_return;
  }
  // The countdown may have opened the panel during the wait; leaving here avoids a second state
  // change and a second ad request.
  if (missionFail->activeSelf()) co_return;
  missionFail->SetActive(true);
  Enter(MissionState::Lost);
  AdsManager::ShowInterstitialAd();
}

// --- checks ---

void LevelManager::CheckMissionCompleteFlags(int _levelId) {
  engine::Text* text = gameUI ? gameUI->targets.get() : nullptr;
  if (!text) {
    ReportOnce(reportedHud_, "gameUI or its targets text not set; the mission cannot end");
    return;
  }
  auto tally = HudText::ReadTally(text->text);
  if (!tally) {
    ReportOnce(reportedTargets_, "targets text \"" + text->text + "\" is not killed/total");
    return;
  }
  // The text keeps reading 5/5 after the last kill, so without winSeen_ each later frame would
  // start another sequence. The test asks whether a time is stored, not what it is, so a win at
  // time 0 would latch too.
  if (tally->killed != tally->total || winSeen_) return;
  winSeen_ = engine::Time().time;
  Enter(MissionState::WonPending);
  EnableSuccessPanel();
}

void LevelManager::CheckMissionFailFlags() {
  MissionHud* hud = gameUI.get();
  if (!hud) return;  // reported by the success check

  // An expired countdown shows the fail panel on the spot.
  if (hud->time && HudText::TimeIsUp(hud->time->text) && missionFail && !missionFail->activeSelf()) {
    // Opening the panel is this path's latch: the condition above requires it to be closed, so an
    // expired text read again on the next frame does nothing. A FailSequence still waiting also
    // finds it open and quits.
    missionFail->SetActive(true);
    Enter(MissionState::Lost);
    AdsManager::ShowInterstitialAd();
  }

  if (!hud->healthText) return;
  auto health = HudText::ReadHealth(hud->healthText->text);
  if (!health) {
    ReportOnce(reportedHealth_, "health text \"" + hud->healthText->text + "\" is not a percentage");
    return;
  }
  if (*health > 0 || healthLossSeen_) return;
  healthLossSeen_ = engine::Time().time;
  // When the countdown has already lost the mission, the state must not step back from Lost to
  // LostPending. The sequence below still starts, but ends without effect if the panel is open
  // after its 1.2 s.
  if (state_ != MissionState::Lost) Enter(MissionState::LostPending);
  EnableFailPanel();
}

engine::AudioSource* LevelManager::startSound() const { return node().GetComponent<engine::AudioSource>(); }

void LevelManager::PlayStartSound() {
  engine::AudioSource* source = startSound();
  if (!source) {
    SceneError("no AudioSource with the mission start sound on " + node().Path());
    return;
  }
  source->Play();
}
