#pragma once
// The level selection screen of the menu scene, and the star terms record.
//
// The screen shows the 24 level buttons in three sets of eight that slide
// with the arrows, unlocks every level up to the newest ("UnlockedLevels"),
// marks each with its best stars, preselects the newest and shows its terms.
// "Play" goes to the loading panel, which loads the mission.
//
// A level button is named with its level ("1".."24"); its child 0 is the
// lock overlay (active = locked), child 1 the selection highlight, children
// 2..4 its three star images. Each set node carries a RectClipPlayer with
// "MoveLeft1"/"MoveRight1" (a set comes in) and "MoveLeft2"/"MoveRight2"
// (the set on show goes out).
//
// When every level is won ("UnlockedLevels" 25) all three sets are unlocked,
// the first level still short of three stars is preselected (level 24 when
// all have three), and the campaign-complete note is shown.
//
// The star terms record lives in statics because the results panel of the
// mission scene reads what this screen wrote; it is never saved and starts
// at 0.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

// The selection screen's five term fields.
struct StarTermTexts {
  engine::Text* objective = nullptr;
  engine::Text* reward = nullptr;
  engine::Text* kills = nullptr;
  engine::Text* headshots = nullptr;
  engine::Text* time = nullptr;
};

class LevelSelection : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(LevelSelection)
 public:
  static constexpr int kSets = 3;
  static constexpr int kLevelsPerSet = 8;

  engine::Ref<engine::Text> stars;  // "N/72"
  engine::Ref<engine::Text> cash;
  engine::Ref<engine::Node> gameStore;
  engine::Ref<engine::Node> mainMenu;
  std::vector<engine::Ref<engine::Node>> levelSets;  // set i + 1 is element i
  int arrowIndex = 1;  // the set on show, 1..3
  engine::Ref<engine::Node> rightArrow;
  engine::Ref<engine::Node> leftArrow;
  engine::Ref<engine::Text> objective;
  engine::Ref<engine::Text> reward;
  engine::Ref<engine::Text> kills;
  engine::Ref<engine::Text> headshots;
  engine::Ref<engine::Text> time;
  static int starKills;      // also the level's time limit in whole minutes
  static int starHeadshots;
  static int starTime;       // most seconds the mission may take
  engine::Ref<engine::Button> play;
  engine::Ref<engine::Node> loading;
  engine::Ref<engine::Node> campaignComplete;  // shown once every level is won

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnClick(engine::Node* clicked);
  void OnLevel(engine::Node* levelButton);
  // Only the first argument is used.
  void SetDefaultLevel(int _unlockedLevels, int _levelId);
  void SetStarTerms(int _levelId);
  void GetCashReward();

  // Writes level's five texts into the fields (nothing for a level outside
  // 1..24) and then rebuilds the record from what the kills, headshots and
  // time fields hold, so the record always agrees with what is on screen.
  static void SetStarTerms(int level, const StarTermTexts& texts);
  // The set (1..3) a level 1..24 belongs to.
  static int SetOf(int level) { return (level - 1) / kLevelsPerSet + 1; }

 private:
  void CountStars();
  void ShowSet(int index, const char* clip);
  void ClearHighlights();
  void Select(engine::Node& button, int level);
  void SetStoreReturn();
  static int FirstLevelToImprove();
  StarTermTexts Terms() const;
};
