#pragma once
// The player's arsenal on the weapon root: which weapons are carried, which
// one is in the hands, and the timed switch from one to the next (the old
// weapon lowers, the new one comes up; for 0.87 s nothing fires, reloads or
// switches again). Every weapon is a child object with its own
// WeaponBehavior; exactly one is active. In a mission WeaponManager marks the
// owned weapons as carried and names the equipped one in firstWeapon before
// this starts.
#include <vector>

#include "contracts/WeaponInventory.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "weapons/WeaponBehavior.h"

namespace engine {
class AnimatorLink;
class AudioSource;
}
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class CameraControl;

class PlayerWeapons : public WeaponInventory {
  LONGSHOT_COMPONENT_TYPE(PlayerWeapons)
 public:
  static constexpr float kSwitchWindow = 0.87f;
  static constexpr float kSprintSwitchWindow = 0.44f;

  engine::Ref<engine::Node> playerObj, cameraObj;
  engine::Ref<InputControl> InputComponent;
  engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  engine::Ref<Ironsights> IronsightsComponent;
  engine::Ref<CameraControl> CameraControlComponent;
  engine::Ref<WeaponBehavior> CurrentWeaponBehaviorComponent;
  engine::Ref<WeaponBehavior> GrenadeWeaponBehaviorComponent;

  int firstWeapon = 0;
  int maxWeapons = 10;
  int backupWeapon = 1;
  int grenadeWeapon = 0;
  int totalWeapons = 0;
  int currentWeapon = 0;
  int currentGrenade = 0;
  std::vector<engine::Ref<engine::Node>> weaponOrder;  // slot 0: empty hands
  std::vector<engine::Ref<WeaponBehavior>> weaponBehaviors;
  std::vector<engine::Ref<engine::Node>> grenadeOrder;
  engine::Color waterMuzzleFlashColor{0.4f, 0.6f, 0.8f, 1};
  float sprintSwitchTime = -10;
  bool displayingGrenade = false;
  float grenDisplayTime = -10;
  bool sprintSwitching = false;
  bool dropWeapon = false;
  bool deadDropped = false;
  std::string changesnd;
  int prevWepToGrenIndex = 0;
  float shellParentTime = 0.5f;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Component* WeaponInHand() const override { return CurrentWeaponBehaviorComponent.get(); }
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  engine::Sequence SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow);
  void UpdateTotalWeapons();
  void DropWeapon(int weapon);
  engine::Sequence DisplayGrenadeSwitch();
  void GiveAllWeaponsAndAmmo();

  WeaponBehavior* WeaponAt(int index) const;
  // The camera's animation controller (through the view control), null
  // without a view.
  engine::AnimatorLink* cameraAnimation() const;
  // Seconds since the mission scene loaded.
  float LevelTime() const;
  // False when the scene cannot run the inventory (weaponOrder too short).
  bool valid() const { return valid_; }
  // Completed switches since start (the first raise counts).
  int switchCount() const { return switchCount_; }

 private:
  void FindReferences();
  bool CheckScene();
  bool InputGateOpen() const;
  void HandleInput();
  void HandleGrenadeSelect();
  void HandleOffhandThrow();
  void HandleCycling();
  void HandleNumberKeys();
  void Bookkeeping();
  int NextCandidate() const;
  int PreviousCandidate() const;
  bool Candidate(int i, bool skipBackup) const;
  void StartSelect(int index);
  void RaiseInto(int index, bool endOffhandThrow);
  void PutAway(int i);
  bool RunPose() const;

  engine::Ref<engine::AudioSource> aSource_;
  float levelStart_ = 0;
  bool valid_ = false;
  bool started_ = false;
  int switchCount_ = 0;
};
