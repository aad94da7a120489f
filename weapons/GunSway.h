#pragma once
// The weapon's lag behind the view: turning the view slides the weapon the
// other way and rolls it a little into the turn, looking up or down lifts
// or drops it, and a shot rolls it by the weapon's roll kick. Sits on the
// weapon root (the camera's child that carries the weapons); the offsets go
// to the sights (Ironsights.side and raise), which place the weapon, and
// the roll and the small angular lag to this object's own rotation.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class Ironsights;
class PlayerWeapons;
class SmoothMouseLook;

class GunSway : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(GunSway)
 public:
  float dampSpeed = 0.001f;
  float swingAmt = 0.035f, swingSpeed = 0.00015f;
  float swayAmount = 1, swayVal = 1;
  float rollSwayAmount = 1, rollSpeed = 0.025f;
  float localSide = 0, localRaise = 0, localRoll = 0, localPitch = 0;
  float zDamp = 0;
  bool dzAiming = false;  // written by the weapon pivot
  // Smoothed view angles: yaw and pitch (targetRotation, targetRotation2)
  // and the slower roll and pitch references.
  float targetRotation = 0, targetRotation2 = 0, targetRotationRoll = 0, targetRotationPitch = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;

 private:
  void FindReferences();
  void Limits(bool aiming);
  void Settle();

  engine::Ref<PlayerWeapons> weapons_;
  engine::Ref<Ironsights> sights_;
  engine::Ref<FPSPlayer> player_;
  engine::Ref<FPSRigidBodyWalker> walker_;
  engine::Ref<InputControl> input_;
  engine::Ref<SmoothMouseLook> look_;
  float velYaw_ = 0, velPitch_ = 0, velRoll_ = 0, velRefPitch_ = 0, velKick_ = 0;
  bool settled_ = false;  // the smoothed angles start from the view's own
};
