#pragma once
// The player's weapon inventory. For now only the weapon in hand, which the
// HUD reads its ammunition from; switching comes with the weapons module.
#include "contracts/WeaponInventory.h"
#include "engine/core/Ref.h"
#include "weapons/WeaponBehavior.h"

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
  float switchTime = -10;
  float sprintSwitchTime = -10;
  bool switching = false;
  bool displayingGrenade = false;
  float grenDisplayTime = -10;
  bool sprintSwitching = false;
  bool dropWeapon = false;
  bool deadDropped = false;
  std::string changesnd;
  int prevWepToGrenIndex = 0;
  bool pullGrenadeState = false, grenadeThrownState = false, offhandThrowActive = false;
  float shellParentTime = 0.5f;

  void Reflect(engine::FieldVisitor& v) override;
  engine::Component* WeaponInHand() const override { return CurrentWeaponBehaviorComponent.get(); }
};
