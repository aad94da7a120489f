/*
 * Writes the mission's read-outs and turns button messages into touch flags. Start fills the texts
 * from the saved level id; from then on Update rewrites health and ammunition each frame, a
 * repeating timer steps the countdown, and TargetsCounter raises the tally. The texts themselves
 * hold state: the time limit and the tally are parsed back out of them, so whatever writes them
 * must keep to HudText's forms. Awake ties each message name to its handler; the touch handlers
 * are static and need no instance.
 */
#include "flow/GameUI.h"


#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Rounding.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/GamePause.h"
#include "flow/LevelCatalogue.h"
#include "flow/LevelManager.h"
#include "contracts/PrefKeys.h"
#include "contracts/HudText.h"
#include "monetisation/AdsManager.h"
#include "player/FPSPlayer.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"

LONGSHOT_COMPONENT(GameUI);

namespace {

constexpr float kRewardShownSeconds = 0.5f;
constexpr int kHealthSegments = 5;

}  // namespace

void GameUI::Reflect(engine::FieldVisitor& v) {
  v.Field("time", time);
  v.Field("healthText", healthText);
  v.Field("targets", targets);
  v.Field("level", level);
  v.Field("bullets", bullets);
  v.Field("minutes", minutes);
  v.Field("seconds", seconds);
  v.Field("healthImage", healthImage);
  v.Field("fpsPlayer", fpsPlayer);
  v.Field("levelManager", levelManager);
  v.Field("playerWeapons", playerWeapons);
  v.Field("gamePause", gamePause);
  v.Field("reward", reward);
}

void GameUI::Awake() {
  using engine::MessageArg;
  OnMessage("OnFire", [](const MessageArg& a) { OnFire(engine::ArgBool(a)); });
  OnMessage("OnWeapon", [](const MessageArg& a) { OnWeapon(engine::ArgBool(a)); });
  OnMessage("OnZoom", [](const MessageArg&) { OnZoom(); });
  OnMessage("OnJump", [](const MessageArg& a) { OnJump(engine::ArgBool(a)); });
  OnMessage("OnSprint", [](const MessageArg&) { OnSprint(); });
  OnMessage("OnCrouch", [](const MessageArg& a) { OnCrouch(engine::ArgBool(a)); });
  OnMessage("OnClick", [this](const MessageArg& a) { OnClick(engine::ArgNode(a)); });
  OnMessage("TargetsCounter", [this](const MessageArg&) { TargetsCounter(); });
  OnMessage("ShowTargetReward", [this](const MessageArg&) { ShowTargetReward(); });
}

void GameUI::Start() {
  const int levelId = PrefKeys::LevelId.Get();
  LevelTime(levelId);
  PlayerHealth();
  LevelTargets(levelId);
  LevelNumber(levelId);
}

void GameUI::Update() {
  // Health before ammunition, and both before the controller reads them back
  // (it checks in LateUpdate).
  PlayerHealth();
  BulletsCounter();
}

// For checks that run every frame: the caller's flag keeps the log to one line. PlayerHealth
// passes the same flag for both of its messages, so only the first one to occur is logged.
void GameUI::ReportOnce(bool& reported, const std::string& message) {
  if (reported) return;
  reported = true;
  engine::Log::Error("<color=red>GameUI:</color> " + message);
}

// --- countdown ---

void GameUI::CountDown(int& minutes, int& seconds) {
  // Borrows a minute at zero seconds: 2:00 becomes 1:60 and then 1:59. From 0:00 the result is
  // -1:59, so the caller has to stop the countdown in time.
  if (seconds == 0) {
    --minutes;
    seconds = 60;
  }
  --seconds;
}

std::string GameUI::FormatTime(int minutes, int seconds) {
  std::string out;
  HudText::WriteTime(out, {minutes, seconds});
  return out;
}

void GameUI::LevelTime(int _levelId) {
  if (!time) {
    engine::Log::Error("<color=red>GameUI:</color> no time text set; the countdown does not run");
    return;
  }
  // The catalogue's limit replaces the text set in the scene. A level outside the catalogue keeps
  // the scene's text, and either one is then parsed the same way.
  if (auto limit = LevelCatalogue::TimeLimit(_levelId)) time->text = std::string(*limit);
  auto limit = HudText::ReadTime(time->text);
  if (!limit) {
    engine::Log::Error("<color=red>GameUI:</color> time text \"" + time->text +
                       "\" is not minutes:seconds; the countdown does not run");
    return;
  }
  minutes = limit->minutes;
  seconds = limit->seconds;
  // Cancelling first keeps a second call from leaving two timers running, which would take two
  // seconds off at each tick.
  if (countdown_) CancelInvoke(countdown_);
  countdown_ = InvokeRepeating([this] { UpdateTime(); }, 1, 1);
}

void GameUI::UpdateTime() {
  CountDown(minutes, seconds);
  if (!time) return;
  HudText::WriteTime(time->text, {minutes, seconds});
  // The test reads the text just written, so this timer and anything else that reads the text
  // agree on when the time is up.
  if (HudText::TimeIsUp(time->text)) {
    CancelInvoke(countdown_);
    // An empty handle means no countdown is running; LevelTime tests it before cancelling.
    countdown_ = {};
  }
}

// --- health and ammunition ---

int GameUI::SegmentToTurnOff(float hitPoints) {
  // hitPoints / 20 in float, as the bar has always computed it: 50 -> 2.5
  // rounds to 2 and 10 -> 0.5 to 0.
  const int k = engine::RoundHalfEven(hitPoints / 20.0f);
  // At 100 hit points k is 5, so no segment goes dark. At 90, 4.5 rounds to 4 and gives segment 0;
  // at 50, k is 2 and gives segment 2; at 10, k is 0 and gives segment 4, the last.
  if (k < 0 || k >= kHealthSegments) return -1;
  return kHealthSegments - 1 - k;
}

void GameUI::PlayerHealth() {
  if (!fpsPlayer || !healthText) {
    ReportOnce(reportedHealth_, "fpsPlayer or healthText not set; health is not shown");
    return;
  }
  const float hitPoints = fpsPlayer->hitPoints;
  HudText::WriteHealth(healthText->text, hitPoints);

  // Only the segment for the current k goes dark; nothing lights one again.
  const int segment = SegmentToTurnOff(hitPoints);
  if (segment < 0) return;
  engine::Node* bar = healthImage.get();
  engine::Node* fill = bar && bar->child(segment) ? bar->child(segment)->child(0) : nullptr;
  if (!fill) {
    ReportOnce(reportedHealth_, "health bar segment " + std::to_string(segment) + " has no lit fill");
    return;
  }
  // This runs every frame, so the check spares a repeated SetActive while hit points stay within
  // the same segment.
  if (fill->activeSelf()) fill->SetActive(false);
}

void GameUI::BulletsCounter() {
  WeaponBehavior* weapon = playerWeapons ? playerWeapons->CurrentWeaponBehaviorComponent.get() : nullptr;
  if (!weapon || !bullets) {
    ReportOnce(reportedBullets_, "no current weapon or bullets text; ammunition is not shown");
    return;
  }
  HudText::WritePair(bullets->text, weapon->bulletsLeft, weapon->ammo);
}

// --- targets and level ---

void GameUI::LevelTargets(int _levelId) {
  if (!targets || !levelManager) {
    engine::Log::Error("<color=red>GameUI:</color> targets text or levelManager not set");
    return;
  }
  // The group is chosen by the saved level id, not by the parameter; Start passes that same saved
  // value.
  const int levelId = PrefKeys::LevelId.Get();
  engine::Node* group = levelManager->TargetGroup(levelId);
  if (!group) {
    engine::Log::Error("<color=red>GameUI:</color> no target group for level " + std::to_string(levelId));
    return;
  }
  // The group's direct children are counted as the total, so five children start the tally at 0
  // killed of 5. Anything else placed directly under the group would count as a target too.
  HudText::WriteTally(targets->text, {0, group->childCount()});
}

void GameUI::LevelNumber(int _levelId) {
  if (!level) {
    engine::Log::Error("<color=red>GameUI:</color> no level text set");
    return;
  }
  level->text = "Level " + std::to_string(_levelId);
}

void GameUI::TargetsCounter() {
  if (!targets) {
    engine::Log::Error("<color=red>GameUI:</color> a target died but no targets text is set");
    return;
  }
  auto tally = HudText::ReadTally(targets->text);
  if (!tally) {
    engine::Log::Error("<color=red>GameUI:</color> targets text \"" + targets->text + "\" is not killed/total");
    return;
  }
  // Nothing here caps the kills at the total, so each target's death must send this message
  // exactly once.
  ++tally->killed;
  HudText::WriteTally(targets->text, *tally);
}

void GameUI::ShowTargetReward() {
  if (!reward) {
    engine::Log::Error("<color=red>GameUI:</color> no reward text set");
    return;
  }
  reward->node().SetActive(true);
  // Each kill starts its own sequence and none is cancelled: with kills at 0 and 0.3 seconds, the
  // pop-up hides at 0.5 and the second sequence hides it again at 0.8.
  StartSequence(HideRewardLater());
}

engine::Sequence GameUI::HideRewardLater() {
  // The reward text may go away during the wait, so it is tested again before use.
  co_await engine::Wait(kRewardShownSeconds);
  // A second kill inside the half second restarted the same pop-up; the first
  // sequence's end still hides it.
  if (!reward) co_return;
  reward->node().SetActive(false);
  // Puts the hidden pop-up back at its anchor, so the next one starts from the same place wherever
  // this one ended.
  if (auto* rect = reward->node().GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0, 0};
}

// --- buttons ---

void GameUI::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  if (clicked->name() == "Pause") {
    if (gamePause) {
      GamePause::Open(*gamePause);
    } else {
      // Without a panel the click still stops the clock and requests the ad, as Open does; the
      // check on the mission's state is made only in Open.
      engine::Time().timeScale = 0;
      engine::Log::Error("<color=red>GameUI:</color> no gamePause panel set");
      AdsManager::ShowInterstitialAd();
    }
  }
}

void GameUI::OnFire(bool _doFire) { doFire = _doFire; }
void GameUI::OnWeapon(bool _switchWeapon) { switchWeapon = _switchWeapon; }
// Each call flips the flag, so a button bound to both press and release would cancel itself out.
void GameUI::OnZoom() { doZoom = !doZoom; }
void GameUI::OnJump(bool _doJump) { doJump = _doJump; }
void GameUI::OnSprint() { doSprint = !doSprint; }
void GameUI::OnCrouch(bool _doCrouch) { doCrouch = _doCrouch; }
