#pragma once
// The framework's older, simpler first-person controller. It reads named
// inputs itself, keeps its own health with regeneration, and walks a
// kinematic capsule (CharacterController) instead of a rigid body: ground,
// air (gravity, full control) and ladder (inside a Ladder1 volume and off
// the ground: along the ladder with the forward input, pulled onto its
// line, weapon away). A scene uses either this or the FPSPlayer rig.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class AudioSource;
class CharacterController;
class Image;
class Text;
}  // namespace engine
class playerrotate;
class weaponselector;

class playercontroller : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(playercontroller)
 public:
  bool respondstoInput = true;
  engine::Ref<engine::Node> mycamera;  // its yaw steers the movement; its height follows the stance
  engine::Ref<engine::Node> reference; // made at start: the view's yaw alone
  float jumpHeight = 2;                // upward speed of a jump, m/s
  float jumpinterval = 1.5f;
  float nextjump = 1.2f;
  float maxhitpoints = 1000;
  float hitpoints = 1000;
  float regen = 100;                   // per second
  engine::Ref<engine::Text> healthtext;
  std::vector<std::string> hurtsounds; // element 0 holds the clip played last
  engine::Ref<engine::Image> painflashtexture;
  float alpha = 0;
  engine::Ref<engine::Node> recoilCamera;
  float gravity = 20;
  float rotatespeed = 4;
  float speed = 4;
  float normalspeed = 4, runspeed = 8, crouchspeed = 1;
  float crouchHeight = 1, normalHeight = 2;
  bool crouching = false;
  float camerahighposition = 1.75f, cameralowposition = 0.9f;
  float cameranewpositionY = 0;
  engine::Vec3 cameranewposition{0};
  float cameranextposition = 1.75f;
  float dampTime = 2;
  float moveAmount = 0, smoothSpeed = 2;
  engine::Vec3 forward{0, 0, 1}, right{0};
  engine::Vec3 moveDirection{0};
  float movespeed = 0;
  engine::Vec3 localvelocity{0};
  bool climbladder = false;
  engine::Quat ladderRotation{1, 0, 0, 0};
  engine::Vec3 ladderposition{0};
  engine::Vec3 ladderforward{0, 0, 1};
  engine::Vec3 climbdirection{0, 1, 0};
  float climbspeed = 2;
  bool canclimb = true;
  engine::Vec3 addVector{0};
  bool running = false, canrun = true, canrun2 = true;
  engine::Ref<engine::AudioSource> firstVoice, secondVoice;  // loops; one-shots
  std::string walkloop, runloop, crouchloop, climbloop, jumpclip, landclip;
  engine::Vec3 targetDirection{0}, targetVelocity{0};
  bool hideselectedweapon = false;
  float falldamage = 0;                // hit points per second of airtime, halved
  float airTime = 0;
  float falltreshold = 2;
  bool prevGrounded = false;
  std::string Deadplayer;              // prefab that replaces the player at death
  engine::Ref<engine::Node> weaponroot, head;
  engine::Ref<engine::Animator> weaponanimator, headanimator;
  engine::LayerMask mask{1u};
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<playerrotate> rotatescript;
  engine::Ref<weaponselector> inventory;
  float nextcheck = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  void Damage(float damage);
  void crouchcheck();
  // The ladder mode as this frame sees it.
  bool Climbing() const;

 private:
  void ReadFrame(float& h, float& v);
  void LadderMove(float v);
  void GroundAndAirMove(float h, float v, float now, float dt);
  void UpdateFootstepLoop();
  void ChooseSpeed();
  bool Die();
  void FollowStanceWithCamera(float dt);
  void Animate(float dt);
  void Land(float now);
  void UpdateHealth(float dt);
  void PlayLoop(const std::string& clip);
  void PlayOnce(const std::string& clip, float pitch = 1);
  void SetBoth(const char* parameter, bool value);

  float dampedSpeed_ = 0;
  bool dead_ = false;
};
