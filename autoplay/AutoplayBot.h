#pragma once
// A player bot: plays the mission with what a player has, its eyes (the
// camera's view, BotSenses), its ears and its hands on the named inputs
// (BotInput). It scans from the start, explores the navigation mesh toward
// where enemies were last seen or heard (or toward unvisited ground),
// engages what it sees with a human reaction and aim (BotAim), takes cover
// when it is being hurt, reloads out of sight, picks the weapon for the
// distance (BotArsenal) and stops when the mission's panel has settled.
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "autoplay/BotAim.h"
#include "autoplay/BotArsenal.h"
#include "autoplay/BotExplorer.h"
#include "autoplay/BotInput.h"
#include "autoplay/BotLegs.h"
#include "autoplay/BotMissionView.h"
#include "autoplay/BotSenses.h"
#include "autoplay/BotSkill.h"
#include "autoplay/BotState.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class InputSystem;
class NavMesh;
class Node;
class Scene;
}  // namespace engine
class FPSPlayer;
class SmoothMouseLook;

class AutoplayBot {
 public:
  AutoplayBot(engine::Scene& scene, engine::InputSystem* input, const BotSkill& skill, uint64_t seed);
  ~AutoplayBot();

  // One decision; called once a frame after the components' Update.
  void Tick(float dt);
  BotState state() const { return state_; }
  const BotMissionView& mission() const { return mission_; }
  // "Engage SCRifle 8/50 health 64 target 23m", for the console.
  std::string Describe() const;
  // The countdown as the mission began ("2:00"), empty before.
  const std::string& startTime() const { return startTime_; }
  // The countdown when the mission was decided (the last target down, or
  // the loss), empty before.
  const std::string& endTime() const { return endTime_; }
  int health() const { return health_; }

 private:
  struct Known {
    bool valid = false;
    engine::Vec3 position{0};
    double time = -100;
  };

  bool FindPlayer();
  void Enter(BotState next, const std::string& why);
  void Perceive(double now);
  void TrackHealth(double now);
  BotState Decide(double now);
  void Act(double now, float dt);

  void DoScan(double now, float dt);
  void DoExplore(double now, float dt);
  void DoInvestigate(double now, float dt);
  void DoEngage(double now, float dt);
  void DoCover(double now, float dt);
  void DoReload(double now, float dt);
  void DoWithdraw(double now, float dt);
  int CloseCrowd() const;
  bool PickWithdrawal(double now);

  void Walk(const engine::Vec3& direction, float dt, bool sprint);
  void StandStill();
  void Turn(const BotAim::Turn& t);
  void Want(const std::string& button, bool on, bool now, std::string_view mode, double t);
  void WantZoom(bool on, double t);
  void WantSprint(bool on, double t);
  bool PickCover(double now);
  bool Walkable(const engine::Vec3& direction, float metres) const;
  bool GiveGround();
  void SelectWeapon(int id, double now);
  void KeepWeaponFor(float distance, double now);
  bool TakenFireRecently(double now) const;
  bool ShotFromElsewhere(double now) const;
  engine::Vec3 Feet() const;
  engine::Vec3 Forward() const;
  const engine::NavMesh* Mesh() const;

  engine::Scene& scene_;
  BotInput hands_;
  BotSkill skill_;
  engine::Random random_;
  BotAim aim_;
  BotSenses senses_;
  BotLegs legs_;
  BotExplorer explorer_;
  BotArsenal arsenal_;
  BotMissionView mission_;

  engine::Ref<engine::Node> body_, cameraNode_;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<FPSPlayer> player_;
  engine::Ref<SmoothMouseLook> look_;

  BotState state_ = BotState::Waiting;
  double stateSince_ = 0;
  double startedAt_ = -1;
  float scanStartYaw_ = 0;
  std::string startTime_, endTime_;

  engine::Ref<engine::Node> target_;  // the enemy being engaged
  engine::Vec3 targetAim_{0};
  bool aimingHead_ = false;
  float targetDistance_ = 0;
  double targetSeenAt_ = -100;
  Known lastSeen_, lastHeard_;
  float heardDistance_ = 0;
  bool facingSound_ = false;
  engine::Vec3 threat_{0};  // where the fire comes from, for cover

  std::deque<std::pair<double, int>> healthHistory_;
  int health_ = 100;
  double coverEndedAt_ = -100;
  double lastHitAt_ = -100;
  bool coverSpotValid_ = false;
  double coverArrivedAt_ = -1;
  engine::Vec3 coverSpot_{0};

  double nextShotAt_ = 0;
  double engageSince_ = 0;
  double lastZoomTap_ = -100, lastSprintTap_ = -100;
  bool withdrawing_ = false;
  int withdrawals_ = 0;
  engine::Ref<engine::Node> closingTarget_;
  float closingFrom_ = 0;
  double closingSince_ = -100;
  double lastSwitchAt_ = -100;
  double lastReloadAt_ = -100;
  double nextExploreAt_ = 0;
};
