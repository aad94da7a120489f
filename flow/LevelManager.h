#pragma once
// Runs a mission. The one mission scene holds all 24 levels: the controller's
// node has 24 children, child i - 1 the target group of level i, and
// playerPoints has the 24 start points in the same order. At start it puts
// the player and that level's targets in place, switches the targets on and
// dresses them; then every frame it reads the HUD's texts back and ends the
// mission: all targets dead -> success panel 1.2 s later (and the next level
// unlocked when this was the newest), countdown at "0:00" -> fail panel at
// once, health at 0% or less -> fail panel 1.2 s later.
//
// Scene layout of a target: child 0 is its model, the model's child 1 holds
// the body meshes, and the holder's children from index 2 on take the random
// uniform (0 and 1 keep their own materials). The groups sit at the origin,
// unrotated and unscaled, so a waypoint's world position is also a target's
// position in its group.
#include <optional>
#include <string>
#include <vector>

#include "contracts/HeadshotTally.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Node;
}
class MissionHud;
class SmoothMouseLook;

// headshotsCounter (HeadshotTally): headshot kills of the running mission;
// the results panel reads it once.
class LevelManager : public engine::Component, public HeadshotTally {
  LONGSHOT_COMPONENT_TYPE(LevelManager)
 public:
  static constexpr int kUniformCount = 5;
  static constexpr float kPanelDelay = 1.2f;
  static constexpr float kStartSoundDelay = 1.5f;

  engine::Ref<engine::Node> player;  // the player's root node
  engine::Ref<SmoothMouseLook> smoothMouseLook;
  engine::Ref<engine::Node> playerPoints;
  engine::Ref<engine::Node> wayPoints;  // parent of the patrol routes; for the designers
  std::vector<std::string> soldierMaterials;  // the first kUniformCount are drawn from
  engine::Ref<MissionHud> gameUI;  // the GameUI
  engine::Ref<engine::Node> missionSuccess;
  engine::Ref<engine::Node> missionFail;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;

  // Placement. SpawnEnemies ends by calling EnableEnemies, which ends by
  // calling LoadRandomMaterials.
  void SetPlayerPosition(int _levelId);
  void SpawnEnemies(int _levelId);
  void EnableEnemies(int _levelId);
  void LoadRandomMaterials(int _levelId);

  // Each starts one timed sequence.
  void StartMission();
  void EnableSuccessPanel();
  void EnableFailPanel();

  // The frame's checks; the argument is not used.
  void CheckMissionCompleteFlags(int _levelId);
  void CheckMissionFailFlags();

  // Null outside 1..24 or when the scene lacks the group.
  engine::Node* TargetGroup(int levelId) const;

  // The controller's own audio source, whose clip is the mission start sound.
  engine::AudioSource* startSound() const;

  // Where the mission stands. A win and a loss can both be under way (a
  // fail condition met while the success panel is pending or shown brings
  // the fail panel too); the state is the latest step, logged as it is
  // entered.
  enum class MissionState { Playing, WonPending, Won, LostPending, Lost };
  MissionState missionState() const { return state_; }
  double missionStateSince() const { return stateSince_; }
  static const char* StateName(MissionState state);

 private:
  engine::Sequence StartSoundSequence();
  engine::Sequence SuccessSequence();
  engine::Sequence FailSequence();
  void PlayStartSound();
  void ReportOnce(bool& reported, const std::string& message);

  void Enter(MissionState state);

  MissionState state_ = MissionState::Playing;
  double stateSince_ = 0;
  // Game times the win and the health loss were first seen: each starts its
  // one panel sequence then.
  std::optional<double> winSeen_, healthLossSeen_;
  int levelId_ = 1;  // read once at start
  bool reportedHud_ = false;
  bool reportedTargets_ = false;
  bool reportedHealth_ = false;
};
