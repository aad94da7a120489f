/*
 * Drives the level screen from its node names and stored progress. Enabling it counts the stars,
 * unlocks buttons and preselects a level; clicks then arrive as messages and OnClick sorts them by
 * the clicked node's name. Preselection and a tap on an unlocked button both end in Select, which
 * fills the term texts, rebuilds the star record and stores LevelId, the value the mission reads
 * when it starts. arrowIndex, counted from 1, ties the arrows, the sliding sets and the unlocking
 * together.
 */
#include "flow/LevelSelection.h"

#include <optional>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectClipPlayer.h"
#include "engine/ui/Text.h"
#include "flow/Economy.h"
#include "flow/GameStore.h"
#include "flow/LevelCatalogue.h"
#include "contracts/PrefKeys.h"
#include "flow/TextParse.h"
#include "monetisation/AdsManager.h"

LONGSHOT_COMPONENT(LevelSelection);

int LevelSelection::starKills = 0;
int LevelSelection::starHeadshots = 0;
int LevelSelection::starTime = 0;

namespace {

constexpr const char* kGoldStar = "Graphics/GameMenu/GoldStar";
constexpr int kLockChild = 0, kHighlightChild = 1, kFirstStarChild = 2;

void Write(engine::Text* field, std::string_view value, const char* fieldName) {
  if (!field) {
    engine::Log::Error(std::string("<color=red>LevelSelection:</color> no ") + fieldName +
                       " text to show the level's terms in");
    return;
  }
  field->text = std::string(value);
}

// A field that cannot be parsed leaves its record entry at 0 and says which.
int Rebuild(engine::Text* field, std::optional<int> (*parse)(std::string_view), const char* fieldName) {
  if (!field) {
    engine::Log::Error(std::string("<color=red>LevelSelection:</color> no ") + fieldName +
                       " text to read the star term from");
    return 0;
  }
  if (auto value = parse(field->text)) return *value;
  engine::Log::Warning(std::string("<color=red>LevelSelection:</color> ") + fieldName + " text \"" +
                       field->text + "\" holds no star term; using 0");
  return 0;
}

// The name is the only link between a button and its level. The result is optional so that OnLevel
// can ignore a name that gives no number.
std::optional<int> LevelOf(const engine::Node& button) { return TextParse::Int(button.name()); }

void SetChildActive(engine::Node& button, int child, bool active) {
  if (engine::Node* c = button.child(child)) c->SetActive(active);
}

// A button without a lock child counts as unlocked.
bool Locked(const engine::Node& button) {
  const engine::Node* lock = button.child(kLockChild);
  return lock && lock->activeSelf();
}

}  // namespace

void LevelSelection::SetStarTerms(int level, const StarTermTexts& texts) {
  if (const LevelRow* row = LevelCatalogue::Row(level)) {
    Write(texts.objective, row->objective, "objective");
    Write(texts.reward, row->reward, "reward");
    Write(texts.kills, row->kills, "kills");
    Write(texts.headshots, row->headshots, "headshots");
    Write(texts.time, row->time, "time");
  }
  // Must follow the writes above, or the record would hold the previous level's terms. For a level
  // without a row nothing was written, so the record is rebuilt from whatever the fields still
  // show.
  starKills = Rebuild(texts.kills, &LevelCatalogue::ParseCountTerm, "kills");
  starHeadshots = Rebuild(texts.headshots, &LevelCatalogue::ParseCountTerm, "headshots");
  starTime = Rebuild(texts.time, &LevelCatalogue::ParseTimeTerm, "time");
}

void LevelSelection::Reflect(engine::FieldVisitor& v) {
  v.Field("stars", stars);
  v.Field("cash", cash);
  v.Field("gameStore", gameStore);
  v.Field("mainMenu", mainMenu);
  v.Field("levelSets", levelSets);
  v.Field("arrowIndex", arrowIndex);
  v.Field("rightArrow", rightArrow);
  v.Field("leftArrow", leftArrow);
  v.Field("objective", objective);
  v.Field("reward", reward);
  v.Field("kills", kills);
  v.Field("headshots", headshots);
  v.Field("time", time);
  v.Field("play", play);
  v.Field("loading", loading);
  v.Field("campaignComplete", campaignComplete);
}

StarTermTexts LevelSelection::Terms() const {
  // Filled by position, so this order must match the members of StarTermTexts. Swapping kills and
  // headshots would still compile, but would mix up the two star terms.
  return {objective.get(), reward.get(), kills.get(), headshots.get(), time.get()};
}

void LevelSelection::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void LevelSelection::OnEnable() {
  AdsManager::RewardedAdReward.Add(this, [this] { GetCashReward(); });
  CountStars();
  SetDefaultLevel(PrefKeys::UnlockedLevels.Get(), PrefKeys::LevelId.Get());
}

// Pairs with the Add in OnEnable: the callback holds this, so it is registered only while the
// screen is enabled.
void LevelSelection::OnDisable() { AdsManager::RewardedAdReward.Remove(this); }

void LevelSelection::GetCashReward() { Economy::AddCash(500); }

void LevelSelection::CountStars() {
  int total = 0;
  for (int level = LevelCatalogue::kFirstLevel; level <= LevelCatalogue::kLastLevel; ++level)
    total += PrefKeys::Stars(level);
  // 72 is 24 levels times three stars; it does not follow kLastLevel by itself.
  if (stars) stars->text = std::to_string(total) + "/72";
}

int LevelSelection::FirstLevelToImprove() {
  for (int level = LevelCatalogue::kFirstLevel; level <= LevelCatalogue::kLastLevel; ++level)
    if (PrefKeys::Stars(level) < 3) return level;
  return LevelCatalogue::kLastLevel;
}

void LevelSelection::SetStarTerms(int _levelId) { SetStarTerms(_levelId, Terms()); }

void LevelSelection::Select(engine::Node& button, int level) {
  // Only the new highlight is set here, so callers clear the old ones first. Play is switched on
  // again at the end because a tap on a locked button may have switched it off.
  SetChildActive(button, kHighlightChild, true);
  SetStarTerms(level);
  PrefKeys::LevelId.Set(level);
  if (play) play->interactable = true;
}

void LevelSelection::ClearHighlights() {
  for (auto& set : levelSets)
    if (set)
      for (int i = 0; i < set->childCount(); ++i) SetChildActive(*set->child(i), kHighlightChild, false);
}

void LevelSelection::SetDefaultLevel(int _unlockedLevels, int /*_levelId*/) {
  // With 10 unlocked, chosen is 10 and SetOf gives (10 - 1) / 8 + 1 = 2, so the loop visits sets 1
  // and 2 and unlocks buttons 1 to 10. With 25, chosen comes from the stars and all three sets are
  // visited, whichever set is on show.
  const bool complete = _unlockedLevels > LevelCatalogue::kLastLevel;
  const int chosen = complete ? FirstLevelToImprove() : _unlockedLevels;
  const bool inRange = chosen >= LevelCatalogue::kFirstLevel && chosen <= LevelCatalogue::kLastLevel;
  if (inRange) arrowIndex = SetOf(chosen);
  ClearHighlights();
  const int lastSet = complete ? kSets : arrowIndex;
  for (int s = 0; s < lastSet && s < int(levelSets.size()); ++s) {
    engine::Node* set = levelSets[size_t(s)].get();
    if (!set) continue;
    for (int i = 0; i < set->childCount(); ++i) {
      engine::Node& button = *set->child(i);
      SetChildActive(button, kLockChild, false);
      const int earned = PrefKeys::Stars(LevelOf(button).value_or(0));
      // The cap of 3 keeps the index within the star children 2 to 4; two earned stars turn
      // children 2 and 3 gold.
      for (int j = 1; j <= 3 && j <= earned; ++j)
        if (engine::Node* star = button.child(kFirstStarChild + j - 1))
          if (auto* image = star->GetComponent<engine::Image>()) image->sprite = kGoldStar;
      if (LevelOf(button) == chosen) {
        Select(button, chosen);
        // Later buttons of the newest level's set keep their locks.
        if (!complete) break;
      }
    }
  }
  ShowSet(arrowIndex, "MoveLeft1");
  if (campaignComplete) campaignComplete->SetActive(complete);
  SetStoreReturn();
}

void LevelSelection::SetStoreReturn() { GameStore::SetReturn(gameStore.get(), false, true, false); }

// Plays a clip on one set; the sets not on show are put out of the way, so
// a screen opened again never shows two sets over each other.
void LevelSelection::ShowSet(int index, const char* clip) {
  for (int s = 0; s < int(levelSets.size()); ++s) {
    engine::Node* set = levelSets[size_t(s)].get();
    auto* player = set ? set->GetComponent<engine::RectClipPlayer>() : nullptr;
    if (!player) {
      engine::Log::Error("<color=red>LevelSelection:</color> level set " + std::to_string(s + 1) +
                         " has no RectClipPlayer");
      continue;
    }
    if (s + 1 == index) {
      player->Play(clip);
    } else if (!player->playing()) {
      // Reached only by a set that is not playing; one still sliding is left to end its own clip.
      player->Finish("MoveLeft2");
    }
  }
}

void LevelSelection::Update() {
  // Read from the preferences on each frame, so cash added by a reward shows without a separate
  // refresh.
  if (cash) cash->text = std::to_string(PrefKeys::Cash.Get());
  if (leftArrow) leftArrow->SetActive(arrowIndex != 1);
  if (rightArrow) rightArrow->SetActive(arrowIndex != 3);
}

void LevelSelection::OnLevel(engine::Node* levelButton) {
  if (!levelButton) return;
  ClearHighlights();
  // A locked tap does not reach Select, so LevelId and the star record keep the earlier level.
  // Disabling Play stops that level from being started while the terms are blank.
  if (Locked(*levelButton)) {
    for (engine::Text* t : {objective.get(), reward.get(), kills.get(), headshots.get(), time.get()})
      if (t) t->text.clear();
    if (play) play->interactable = false;
    return;
  }
  if (auto level = LevelOf(*levelButton)) Select(*levelButton, *level);
}

void LevelSelection::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  const auto number = TextParse::Int(name);
  auto setNode = [&](int index) -> engine::RectClipPlayer* {
    if (index < 1 || index > int(levelSets.size()) || !levelSets[size_t(index - 1)]) return nullptr;
    return levelSets[size_t(index - 1)]->GetComponent<engine::RectClipPlayer>();
  };
  // The digits-only test keeps out names such as "+5", whatever the parser accepts.
  if (number && *number >= 1 && *number <= 28 && name.find_first_not_of("0123456789") == std::string::npos) {
    OnLevel(clicked);
  } else if (name == "Right") {
    // The outgoing clip must start before arrowIndex changes. From set 1, set 1 plays MoveLeft2,
    // the index becomes 2, and set 2 plays MoveLeft1.
    if (auto* p = setNode(arrowIndex)) p->Play("MoveLeft2");
    if (arrowIndex < 3) ++arrowIndex;
    if (auto* p = setNode(arrowIndex)) p->Play("MoveLeft1");
  } else if (name == "Left") {
    if (auto* p = setNode(arrowIndex)) p->Play("MoveRight2");
    if (arrowIndex > 1) --arrowIndex;
    if (auto* p = setNode(arrowIndex)) p->Play("MoveRight1");
  } else if (name == "Play") {
    // No level is handed over here; Select has already stored it in LevelId.
    node().SetActive(false);
    if (loading) loading->SetActive(true);
    AdsManager::ShowInterstitialAd();
  } else if (name == "GetCash") {
    node().SetActive(false);
    if (gameStore) gameStore->SetActive(true);
  } else if (name == "Back") {
    node().SetActive(false);
    if (mainMenu) mainMenu->SetActive(true);
  } else if (name == "RewardedCash") {
    // The screen stays open, so its reward listener is still registered when the ad pays out
    // through GetCashReward.
    AdsManager::ShowRewardedAd();
  }
}
