#pragma once
// The mission's heads-up display and the bridge from the on-screen buttons to
// the player. Its texts are data as well as pictures: the mission controller
// reads the targets, time and health texts back every frame to decide the
// mission and the results panel scores from them, so their forms are fixed:
//   time     "M:SS"    (2:00, 1:59, 0:09)
//   health   "N%"      (hit points rounded half to even)
//   targets  "K/T"     (killed of the level's total)
//
// The touch flags (doFire, doZoom...) are TouchFlags' static fields: the
// input mapping reads them without a reference to the HUD.
#include <string>

#include "contracts/TouchFlags.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "flow/MissionHud.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
class FPSPlayer;
class LevelManager;
class PlayerWeapons;

class GameUI : public MissionHud, public TouchFlags {
  LONGSHOT_COMPONENT_TYPE(GameUI)
 public:
  // time, healthText, targets: MissionHud's.
  engine::Ref<engine::Text> level;
  engine::Ref<engine::Text> bullets;
  int minutes = 0;
  int seconds = 0;
  // Children 0..4 are the health bar's segments; each one's child 0 is its
  // lit fill.
  engine::Ref<engine::Node> healthImage;
  engine::Ref<FPSPlayer> fpsPlayer;
  engine::Ref<LevelManager> levelManager;
  engine::Ref<PlayerWeapons> playerWeapons;
  engine::Ref<engine::Node> gamePause;

  // The per-kill pop-up, inactive during play.
  engine::Ref<engine::Text> reward;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  // The read-outs.
  void LevelTime(int _levelId);
  void PlayerHealth();
  void LevelTargets(int _levelId);
  void LevelNumber(int _levelId);
  void BulletsCounter();
  void UpdateTime();

  // Bound in the scene to every target's onDie; nothing in code calls them.
  void TargetsCounter();
  void ShowTargetReward();

  // The HUD buttons' click handler: switches on the clicked node's name.
  void OnClick(engine::Node* clicked);

  // The on-screen controls. Hold-type buttons bind press (true) and release
  // (false); zoom and sprint are bound to a tap and toggle.
  static void OnFire(bool _doFire);
  static void OnWeapon(bool _switchWeapon);
  static void OnZoom();
  static void OnJump(bool _doJump);
  static void OnSprint();
  static void OnCrouch(bool _doCrouch);

  // The countdown's arithmetic and text, on their own.
  static void CountDown(int& minutes, int& seconds);
  static std::string FormatTime(int minutes, int seconds);
  // Which health segment the bar turns off for these hit points: 4 - k for
  // k = hitPoints / 20 rounded half to even when k is 0..4, else -1.
  static int SegmentToTurnOff(float hitPoints);

 private:
  engine::Sequence HideRewardLater();
  void ReportOnce(bool& reported, const std::string& message);

  engine::TimerHandle countdown_;
  bool reportedHealth_ = false;
  bool reportedBullets_ = false;
};
