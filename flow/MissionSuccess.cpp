/*
 * Judges a won mission and pays for it through a chain of sequences. OnEnable reads the HUD texts
 * and starts StarSequence, which passes the payout to MissionReward; that and CountUp then call
 * each other until the amount is used up, and FinishPayout saves the cash, enables the buttons and
 * starts the rate step. The widgets carry state between these steps: the payout is decided from
 * the status icons, and the cash saved is the number the reward text shows.
 */
#include "flow/MissionSuccess.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/Economy.h"
#include "flow/GameUI.h"
#include "flow/LevelManager.h"
#include "flow/LevelSelection.h"
#include "contracts/PrefKeys.h"
#include "flow/ResultPanel.h"
#include "flow/TextParse.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(MissionSuccess);

bool MissionSuccess::showLevelSelection = false;

namespace {

// The last path segment has to stay "Tick", because ShowsTick recognises a won star by it.
constexpr const char* kTick = "Graphics/GamePlay/Tick";
constexpr const char* kGoldStar = "Graphics/GamePlay/GoldStar";

void SceneError(const std::string& message) { engine::Log::Error("<color=red>MissionSuccess:</color> " + message); }

const char* StageName(MissionSuccess::Stage s) {
  switch (s) {
    case MissionSuccess::Stage::Hidden: return "hidden";
    case MissionSuccess::Stage::Judging: return "judging";
    case MissionSuccess::Stage::Counting: return "counting";
    case MissionSuccess::Stage::Paid: return "paid";
    case MissionSuccess::Stage::Halted: return "halted";
  }
  return "?";
}

// The picture an icon shows, by its last path segment ("Tick").
bool ShowsTick(const engine::Image* icon) {
  if (!icon) return false;
  const std::string& s = icon->sprite;
  const size_t slash = s.rfind('/');
  // "Graphics/GamePlay/Tick" is cut after its last slash to "Tick"; a name without a slash is
  // compared whole.
  return (slash == std::string::npos ? s : s.substr(slash + 1)) == "Tick";
}

int IntOr0(std::optional<std::string_view> text) {
  // A missing separator and a part that is not a number both count as 0.
  auto v = text ? TextParse::Int(*text) : std::nullopt;
  return v ? *v : 0;
}

}  // namespace

void MissionSuccess::Reflect(engine::FieldVisitor& v) {
  v.Field("gameUI", gameUI);
  v.Field("killedStatus", killedStatus);
  v.Field("headshotsStatus", headshotsStatus);
  v.Field("timeStatus", timeStatus);
  v.Field("killed", killed);
  v.Field("headshots", headshots);
  v.Field("time", time);
  v.Field("reward", reward);
  v.Field("starCounter", starCounter);
  v.Field("stars", stars);
  v.Field("beep", beep);
  v.Field("rateUs", rateUs);
}

void MissionSuccess::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void MissionSuccess::SetStage(Stage next) {
  // MissionReward sets Counting again for every step, so this check keeps the log to one line per
  // change.
  if (next == stage_) return;
  engine::Log::Info(std::string("MissionSuccess: ") + StageName(stage_) + " -> " + StageName(next));
  stage_ = next;
}

void MissionSuccess::OnEnable() {
  if (PrefKeys::SoundOn()) ResultPanel::PlayOwnSound(node(), "MissionSuccess");
  GameUI* hud = gameUI.get();
  if (!hud || !hud->targets || !hud->time) {
    SceneError("gameUI or its targets and time texts not set; no stars can be judged");
    return;
  }
  const int obtainedKills = IntOr0(TextParse::Before(hud->targets->text, '/'));
  const int minutes = IntOr0(TextParse::Before(hud->time->text, ':'));
  const int seconds = IntOr0(TextParse::After(hud->time->text, ':'));
  // With starKills 5 and "3:20" left on the HUD, the time taken is (5 - 3) * 60 - 20 = 100
  // seconds.
  const int obtainedTime = (LevelSelection::starKills - minutes) * 60 - seconds;
  // Judge only ever adds to the counter and Payout compares it exactly, so a second showing must
  // start from 0.
  starCounter = 0;
  SetStarRewards(obtainedKills, LevelSelection::starKills, LevelManager::headshotsCounter,
                 LevelSelection::starHeadshots, obtainedTime, LevelSelection::starTime);
}

void MissionSuccess::SetStarRewards(int _obtainedKills, int _requiredKills, int _obtainedHeadshots,
                                    int _requiredHeadshots, int _obtainedTime, int _requiredTime) {
  StartSequence(StarSequence(_obtainedKills, _requiredKills, _obtainedHeadshots, _requiredHeadshots, _obtainedTime,
                             _requiredTime));
}

void MissionSuccess::Judge(engine::Image* status, engine::Text* text, int obtained, int required, bool won) {
  // The star is counted even when there is no icon to tick, but Payout looks at the icons, so the
  // two agree only if all three are set.
  if (won) {
    if (status) status->sprite = kTick;
    ++starCounter;
  }
  if (!text) return;
  // The obtained value is orange when it earned its star.
  text->text = won ? "<color=#FF7800FF>" + std::to_string(obtained) + "</color>/" + std::to_string(required)
                   : std::to_string(obtained) + "/" + std::to_string(required);
}

engine::Sequence MissionSuccess::StarSequence(int obtainedKills, int requiredKills, int obtainedHeadshots,
                                              int requiredHeadshots, int obtainedTime, int requiredTime) {
  SetStage(Stage::Judging);
  Judge(killedStatus.get(), killed.get(), obtainedKills, requiredKills, obtainedKills >= requiredKills);
  Judge(headshotsStatus.get(), headshots.get(), obtainedHeadshots, requiredHeadshots,
        obtainedHeadshots >= requiredHeadshots);
  // Time is the one term where less is better; meeting any of the three terms exactly earns its
  // star.
  Judge(timeStatus.get(), time.get(), obtainedTime, requiredTime, obtainedTime <= requiredTime);
  // The row fills from its first star by count, whichever terms were met, and a row shorter than
  // the count is not overrun.
  for (int i = 0; i < starCounter && i < int(stars.size()); ++i)
    if (stars[size_t(i)]) stars[size_t(i)]->sprite = kGoldStar;
  co_await engine::Wait(kJudgeSeconds);

  const auto payout = Payout(ShowsTick(killedStatus.get()), ShowsTick(headshotsStatus.get()),
                             ShowsTick(timeStatus.get()), starCounter, requiredKills, requiredHeadshots);
  if (payout) {
    MissionReward(*payout);
  } else {
    // No rule pays a win without the kills star; the player still needs the
    // buttons to leave.
    engine::Log::Warning("MissionSuccess: no payout for this win (no kills star); buttons enabled without a reward");
    EnableButtons();
    ShowRateUS();
  }
  // The saved stars only go up: a replay that earns 1 leaves a saved 2 alone. The count-up started
  // above is still running in its own sequence at this point.
  const int levelId = PrefKeys::LevelId.Get();
  if (PrefKeys::Stars(levelId) < starCounter) PrefKeys::SetStars(levelId, starCounter);
}

std::optional<int> MissionSuccess::Payout(bool killsTick, bool headshotsTick, bool timeTick, int starCounter,
                                          int requiredKills, int requiredHeadshots) {
  // With 3 kills and 2 headshots required, the base is 1500: kills alone pay 1500, kills and time
  // 1600, kills and headshots 1700, all three 1800. A star count that does not match the ticks
  // fits no rule and gives nullopt.
  if (!killsTick) return std::nullopt;
  const int base = requiredKills * 500;
  if (!headshotsTick && !timeTick && starCounter == 1) return base;
  if (headshotsTick && !timeTick && starCounter == 2) return base + requiredHeadshots * 100;
  if (!headshotsTick && timeTick && starCounter == 2) return base + 100;
  if (headshotsTick && timeTick && starCounter == 3) return base + requiredHeadshots * 100 + 100;
  return std::nullopt;
}

void MissionSuccess::MissionReward(int amount) {
  SetStage(Stage::Counting);
  StartSequence(CountUp(amount));
}

engine::Sequence MissionSuccess::CountUp(int amount) {
  // Yielding before each step spreads the count over frames and keeps the calls between CountUp
  // and MissionReward from running through in one go.
  co_await engine::NextFrame();
  if (amount <= 0) {
    FinishPayout();
    co_return;
  }
  if (PrefKeys::SoundOn()) ResultPanel::PlayOneShot(node(), beep);
  // The running total lives in the label itself, so a label that did not start at 0 would add its
  // start value to the pay. A payout of 1700 takes 34 steps; an amount that is no multiple of 50
  // ends above itself, 120 at 150.
  if (reward) reward->text = std::to_string(IntOr0(reward->text) + kCountStep);
  MissionReward(amount - kCountStep);
}

void MissionSuccess::FinishPayout() {
  // The sum comes from the label, so it matches what the player saw; without a label it is 0.
  UpdateEconomy(reward ? IntOr0(reward->text) : 0);
  SetStage(Stage::Paid);
  EnableButtons();
  ShowRateUS();
}

void MissionSuccess::UpdateEconomy(int amount) { Economy::AddCash(amount); }

void MissionSuccess::EnableButtons() {
  std::vector<engine::Button*> buttons;
  node().GetComponentsInChildren(buttons, true);
  for (auto* b : buttons) b->interactable = true;
}

void MissionSuccess::ShowRateUS() { StartSequence(RateStep()); }

engine::Sequence MissionSuccess::RateStep() {
  co_await ResultPanel::RateStep(rateUs.get(), kRateDelay);
  // Awaiting the shared step first means Halted is logged only once the clock has been stopped.
  SetStage(Stage::Halted);
}

void MissionSuccess::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Next") {
    // The flag is static because this component goes away with its scene; MenuUI::Start reads it
    // in the next one.
    showLevelSelection = true;
    ResultPanel::BackToMenu();
  } else if (name == "Replay") {
    // The clock stays at 0; the player's start-up in the new scene runs it.
    engine::TheEngine().ReloadScene();
    AdsManager::ShowInterstitialAd();
  } else if (name == "Menu") {
    ResultPanel::BackToMenu();
  }
}
