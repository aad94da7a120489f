#pragma once
// The panel that ends a won mission. When it becomes active it judges the
// three stars against the star terms record (kills, headshots, time), shows
// them, waits 2 s, counts the payout up on screen 50 a frame with a beep per
// step, pays it into "Cash" in one write, records the level's best stars,
// enables its buttons and offers the rate prompt before stopping the clock.
//
// The obtained values come from the HUD's texts ("K/T" and "M:SS") and from
// LevelManager.headshotsCounter; the time taken is starKills x 60 minus the
// time left, which holds because every level's time limit in minutes equals
// its kills term.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine
class GameUI;

class MissionSuccess : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(MissionSuccess)
 public:
  static constexpr float kJudgeSeconds = 2.0f;
  static constexpr float kRateDelay = 1.0f;
  static constexpr int kCountStep = 50;

  engine::Ref<GameUI> gameUI;
  engine::Ref<engine::Image> killedStatus;
  engine::Ref<engine::Image> headshotsStatus;
  engine::Ref<engine::Image> timeStatus;
  engine::Ref<engine::Text> killed;
  engine::Ref<engine::Text> headshots;
  engine::Ref<engine::Text> time;
  engine::Ref<engine::Text> reward;  // holds 0 when the panel is shown
  int starCounter = 0;
  std::vector<engine::Ref<engine::Image>> stars;  // the star row, empty before judging
  std::string beep = "Sounds/Beep";
  engine::Ref<engine::Node> rateUs;
  // Set by "Next"; read and cleared by the main menu of the next scene.
  static bool showLevelSelection;

  // Where the panel is in its run, logged as it moves on.
  enum class Stage { Hidden, Judging, Counting, Paid, Halted };
  Stage stage() const { return stage_; }

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;

  // Each starts one timed sequence.
  void SetStarRewards(int _obtainedKills, int _requiredKills, int _obtainedHeadshots, int _requiredHeadshots,
                      int _obtainedTime, int _requiredTime);
  void MissionReward(int amount);
  void ShowRateUS();
  // Adds to "Cash" (saturating, so the saved cash can never wrap negative).
  static void UpdateEconomy(int amount);

  void OnClick(engine::Node* clicked);

  // The payout for the stars won, by which status icons show the tick and
  // the star count; nullopt when no rule fits (a win without the kills star).
  static std::optional<int> Payout(bool killsTick, bool headshotsTick, bool timeTick, int starCounter,
                                   int requiredKills, int requiredHeadshots);

 private:
  engine::Sequence StarSequence(int obtainedKills, int requiredKills, int obtainedHeadshots, int requiredHeadshots,
                                int obtainedTime, int requiredTime);
  engine::Sequence CountUp(int amount);
  engine::Sequence RateStep();
  void Judge(engine::Image* status, engine::Text* text, int obtained, int required, bool won);
  void FinishPayout();
  void EnableButtons();
  void SetStage(Stage next);

  Stage stage_ = Stage::Hidden;
};
