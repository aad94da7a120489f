/*
 * Drives a character controller from player input and keeps its health, sounds, animation and
 * camera height in step. Update reads the input, lets either the ladder or the ground-and-air
 * branch fill moveDirection, applies it with one Move, and then handles landing and health.
 * moveDirection is a velocity whose vertical part carries over between frames, which is how jumps
 * and falls build up. Damage only lowers hitpoints; the Die check in Update acts on the result,
 * before the body moves.
 */
#include "player/playercontroller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Rounding.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/PlayerSupport.h"
#include "player/playerrotate.h"
#include "player/weaponselector.h"

LONGSHOT_COMPONENT(playercontroller);

namespace {

const engine::Vec3 kUp{0, 1, 0};

// Gives null when there is no engine or input service; callers then act as if no button or axis
// were pressed.
const engine::InputSystem* Input() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->Service<engine::InputSystem>() : nullptr;
}

// Bringing input to unit length keeps diagonals from being faster: (1, 1) has length 1.41 but
// comes back as length 1. Near-zero vectors return zero instead of dividing by almost nothing.
engine::Vec3 UnitOr0(const engine::Vec3& v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : engine::Vec3(0);
}

}  // namespace

void playercontroller::Reflect(engine::FieldVisitor& v) {
  v.Field("respondstoInput", respondstoInput);
  v.Field("mycamera", mycamera);
  v.Field("jumpHeight", jumpHeight);
  v.Field("jumpinterval", jumpinterval);
  v.Field("nextjump", nextjump);
  v.Field("maxhitpoints", maxhitpoints);
  v.Field("hitpoints", hitpoints);
  v.Field("regen", regen);
  v.Field("healthtext", healthtext);
  v.Field("hurtsounds", hurtsounds);
  v.Field("painflashtexture", painflashtexture);
  v.Field("recoilCamera", recoilCamera);
  v.Field("gravity", gravity);
  v.Field("speed", speed);
  v.Field("normalspeed", normalspeed);
  v.Field("runspeed", runspeed);
  v.Field("crouchspeed", crouchspeed);
  v.Field("crouchHeight", crouchHeight);
  v.Field("normalHeight", normalHeight);
  v.Field("crouching", crouching);
  v.Field("camerahighposition", camerahighposition);
  v.Field("cameralowposition", cameralowposition);
  v.Field("cameranextposition", cameranextposition);
  v.Field("dampTime", dampTime);
  v.Field("moveDirection", moveDirection);
  v.Field("localvelocity", localvelocity);
  v.Field("climbladder", climbladder);
  v.Field("ladderposition", ladderposition);
  v.Field("ladderforward", ladderforward);
  v.Field("climbdirection", climbdirection);
  v.Field("climbspeed", climbspeed);
  v.Field("canclimb", canclimb);
  v.Field("running", running);
  v.Field("canrun", canrun);
  v.Field("canrun2", canrun2);
  v.Field("firstVoice", firstVoice);
  v.Field("secondVoice", secondVoice);
  v.Field("walkloop", walkloop);
  v.Field("runloop", runloop);
  v.Field("crouchloop", crouchloop);
  v.Field("climbloop", climbloop);
  v.Field("jumpclip", jumpclip);
  v.Field("landclip", landclip);
  v.Field("falldamage", falldamage);
  v.Field("airTime", airTime);
  v.Field("falltreshold", falltreshold);
  v.Field("prevGrounded", prevGrounded);
  v.Field("Deadplayer", Deadplayer);
  v.Field("weaponroot", weaponroot);
  v.Field("head", head);
  v.Field("mask", mask);
  v.Field("nextcheck", nextcheck);
}

void playercontroller::Awake() {
  // Hazards and projectiles of the older weapon set hurt by message.
  OnMessage("Damage", [this](const engine::MessageArg& a) { Damage(engine::ArgFloat(a)); });
}

void playercontroller::Start() {
  // Carries only the camera's yaw, so looking up or down doesn't tilt or slow the walk. It is
  // created through the scene and not under this node, so Die destroys it separately.
  reference = scene().CreateNode("reference");
  if (weaponroot) weaponanimator = weaponroot->GetComponent<engine::Animator>();
  if (head) headanimator = head->GetComponent<engine::Animator>();
  controller = node().GetComponent<engine::CharacterController>();
  rotatescript = node().GetComponent<playerrotate>();
  inventory = node().GetComponentInChildren<weaponselector>(true);
  if (!controller)
    engine::Log::Error("<color=red>playercontroller:</color> no CharacterController on " + node().Path() +
                       "; the player cannot move.");
  speed = normalspeed;
  if (engine::Image* pain = painflashtexture.get()) pain->color.a = 0;
  cameranextposition = camerahighposition;
}

// Requires the body to be off the ground, so at a ladder's foot the normal movement stays in
// charge. canclimb is refreshed only on the ground, from the stance, so a player who leaves the
// ground crouched can't climb until after landing.
bool playercontroller::Climbing() const {
  return climbladder && canclimb && controller && !controller->isGrounded();
}

void playercontroller::Update() {
  const float dt = engine::Time().deltaTime;
  // A paused frame has no time step and is skipped whole, so no input or timer is handled in it.
  // After death, dead_ stops further updates.
  if (dead_ || dt <= 0 || !controller) return;
  const float now = playersupport::Now();
  float h = 0, v = 0;
  ReadFrame(h, v);
  if (Climbing()) LadderMove(v);
  else GroundAndAirMove(h, v, now, dt);
  // Once this returns true the node has been told to destroy itself, so nothing after it may run.
  if (Die()) return;
  FollowStanceWithCamera(dt);
  Animate(dt);
  controller->Move(moveDirection * dt);
  // Runs after Move so that the ground contact left by this frame's movement is compared with the
  // one stored last frame.
  Land(now);
  UpdateHealth(dt);
}

void playercontroller::ReadFrame(float& h, float& v) {
  if (engine::Node* ref = reference.get(); ref && mycamera)
    ref->SetRotation(engine::EulerDegrees({0, mycamera->eulerAngles().y, 0}));
  forward = reference ? reference->forward() : engine::Vec3(0, 0, 1);
  // A quarter turn of forward about the vertical axis: (0, 0, 1) gives (1, 0, 0).
  right = engine::Vec3(forward.z, 0, -forward.x);
  const engine::InputSystem* in = Input();
  h = in ? in->GetAxisRaw("Horizontal") : 0;
  v = in ? in->GetAxisRaw("Vertical") : 0;
  // Taken before this frame's Move, so it describes the previous movement; its z is the speed
  // along the body's own forward.
  localvelocity = node().InverseTransformDirection(controller->velocity());
}

void playercontroller::LadderMove(float v) {
  if (weaponselector* w = inventory.get()) w->hideweapons = true;
  crouching = false;
  airTime = 0;
  // The climbing sound needs at least a tenth of the current speed; the lower bound on speed
  // avoids a division by zero.
  if (glm::length(localvelocity) / std::max(speed, 1e-3f) >= 0.1f) PlayLoop(climbloop);
  else if (engine::AudioSource* voice = firstVoice.get()) voice->Stop();
  const engine::Vec3 toLine = ladderposition - node().position();
  // A unit pull towards ladderposition. It is dropped within 0.05, where the direction becomes
  // unstable and a zero vector could not be normalized.
  addVector = glm::length(toLine) > 0.05f ? glm::normalize(toLine) : engine::Vec3(0);
  if (playerrotate* r = rotatescript.get()) {
    r->climbing = true;
    r->ladderforward = ladderforward;
  }
  // Along the ladder both ways, no gravity.
  targetDirection = UnitOr0(v * climbdirection) + addVector;
  // Replaces all three components, so speed left from a jump or fall ends on the ladder. With no
  // vertical input only the pull remains.
  moveDirection = targetDirection * climbspeed;
}

void playercontroller::GroundAndAirMove(float h, float v, float now, float dt) {
  if (weaponselector* w = inventory.get()) w->hideweapons = false;
  if (playerrotate* r = rotatescript.get()) r->climbing = false;
  targetDirection = targetVelocity = UnitOr0(v * forward + h * right);
  const engine::InputSystem* in = Input();
  if (controller->isGrounded()) {
    airTime = 0;
    // Comes before the height is chosen, so that a stance change reaches the capsule, the run and
    // climb permissions and the camera target in the same frame.
    if (in && in->GetButtonDown("Crouch")) crouchcheck();
    const float height = crouching ? crouchHeight : normalHeight;
    controller->height = height;
    // Centring at half the height keeps the capsule's foot at the node's origin: a height of 2
    // spans 0 to 2, a height of 1 spans 0 to 1.
    controller->center = engine::Vec3(0, height * 0.5f, 0);
    canrun = canrun2 = canclimb = !crouching;
    cameranextposition = crouching ? cameralowposition : camerahighposition;
    if (in && in->GetButton("Jump") && now > nextjump) {
      // jumpHeight is used as an upward speed, not a distance: 8 against a gravity of 20 peaks
      // after 0.4 seconds, about 1.6 up.
      moveDirection.y = jumpHeight;
      nextjump = now + jumpinterval;
      PlayOnce(jumpclip);
      SetBoth("jump", true);
      if (crouching) crouchcheck();  // a jump stands up when there is room
    } else {
      SetBoth("jump", false);
    }
    // Uses the speed chosen in the previous frame, because ChooseSpeed runs further down; a change
    // of pace reaches the sound one frame later.
    UpdateFootstepLoop();
  } else {
    airTime += dt;
    // Changes the speed only; Update multiplies by the frame time once more to get the distance.
    moveDirection.y -= gravity * dt;
    // The next jump comes a jump interval after landing at the earliest.
    nextjump = now + jumpinterval;
    if (engine::AudioSource* voice = firstVoice.get()) voice->Pause();
  }
  ChooseSpeed();
  if (respondstoInput) {
    targetVelocity = targetDirection * speed;
    moveDirection.x = targetVelocity.x;
    moveDirection.z = targetVelocity.z;
  } else {
    // Only the horizontal part stops. The vertical speed is left alone, so a player who ignores
    // input still falls.
    moveDirection.x = moveDirection.z = 0;
  }
}

void playercontroller::UpdateFootstepLoop() {
  engine::AudioSource* voice = firstVoice.get();
  if (!voice) return;
  if (glm::length(localvelocity) / std::max(speed, 1e-3f) < 0.1f) {
    voice->Pause();
    return;
  }
  const std::string& current = voice->clip;
  const bool walkOrCrouch = current == walkloop || current == crouchloop;
  const bool walkOrRun = current == walkloop || current == runloop;
  // Exact comparison of floats works here because ChooseSpeed assigns speed straight from these
  // same fields.
  if (speed == runspeed) {
    if (walkOrCrouch) voice->clip = runloop;
  } else if (speed == crouchspeed) {
    if (walkOrRun) voice->clip = crouchloop;
  } else {
    voice->clip = walkloop;
  }
  if (!voice->isPlaying()) {
    voice->loop = true;
    voice->Play();
  }
}

void playercontroller::ChooseSpeed() {
  const engine::InputSystem* in = Input();
  // Needs real forward motion from the last move, so running can't start from standstill, sideways
  // or backwards, and pushing against a wall ends it.
  running = in && in->GetButton("Fire2") && canrun && canrun2 && localvelocity.z > 0.5f;
  speed = running ? runspeed : (crouching ? crouchspeed : normalspeed);
}

// Swaps the player for the Deadplayer prefab at the same place and rotation. An empty name or a
// failed load leaves no body, but the player is removed all the same.
bool playercontroller::Die() {
  if (hitpoints > 0) return false;
  dead_ = true;
  if (!Deadplayer.empty()) {
    // Named inside the content folder, never outside it.
    std::string why;
    const auto path = engine::ResolveInsideContent(engine::ContentRoot(), Deadplayer, &why);
    engine::SceneFileError error;
    engine::Node* body = path ? engine::InstantiatePrefab(*path, scene(), nullptr, &error) : nullptr;
    if (body) {
      body->SetPosition(node().position());
      body->SetRotation(node().rotation());
    } else {
      engine::Log::Error("<color=red>playercontroller:</color> Deadplayer " + Deadplayer + ": " +
                         (path ? error.ToString() : why));
    }
  }
  if (engine::Node* ref = reference.get()) ref->Destroy();
  node().Destroy();
  return true;
}

void playercontroller::FollowStanceWithCamera(float dt) {
  engine::Node* cam = mycamera.get();
  if (!cam) return;
  engine::Vec3 local = cam->localPosition();
  // Closes 4 * dt of the remaining gap: at 0.02 seconds that is 8 percent, so a gap of 0.5 shrinks
  // by 0.04. The clamp stops a frame longer than 0.25 seconds from overshooting.
  cameranewpositionY = local.y + (cameranextposition - local.y) * std::clamp(dt * 4, 0.0f, 1.0f);
  cameranewposition = engine::Vec3(local.x, cameranewpositionY, local.z);
  cam->SetLocalPosition(cameranewposition);
}

void playercontroller::Animate(float dt) {
  // The "speed" parameter eases toward the body's speed over dampTime, in
  // fixed 0.1 s steps whatever the frame rate.
  const float target = glm::length(localvelocity);
  // A dampTime of 0.4 closes a quarter of the gap per call; 0.1 or less follows the target at
  // once, and zero never divides.
  dampedSpeed_ += (target - dampedSpeed_) * std::clamp(0.1f / std::max(dampTime, 0.1f), 0.0f, 1.0f);
  for (engine::Animator* a : {weaponanimator.get(), headanimator.get()}) {
    if (!a) continue;
    a->SetBool("grounded", controller->isGrounded());
    a->SetFloat("speed", dampedSpeed_);
  }
  (void)dt;
}

void playercontroller::Land(float now) {
  const bool grounded = controller->isGrounded();
  if (prevGrounded && !grounded) PlayOnce(jumpclip);  // off the ground: a jump or an edge
  if (!prevGrounded && grounded) {
    // airTime still holds the whole fall here, since it is reset only by a later Update. With
    // falldamage 10, a fall of 1.5 seconds costs 1.5 * 10 * 2 = 30.
    if (airTime > falltreshold) Damage(airTime * falldamage * 2);
    const bool looping = firstVoice && firstVoice->isPlaying();
    if (!looping && now > nextcheck) PlayOnce(landclip);
    // Each landing restarts the 0.8 second wait, even a silent one, so quick hops down steps don't
    // repeat the sound.
    nextcheck = now + 0.8f;
  }
  prevGrounded = grounded;
}

void playercontroller::UpdateHealth(float dt) {
  if (hitpoints < maxhitpoints) hitpoints += regen * dt;
  // Shows a tenth of the hitpoints, with halves going to the even number: 445 reads 44 and 455
  // reads 46.
  if (engine::Text* t = healthtext.get()) t->text = std::to_string(engine::RoundHalfEven(hitpoints / 10.0));
  // Restarted every frame, a half-second cross-fade closes that share of
  // the gap each frame: full health clear, none opaque.
  if (engine::Image* pain = painflashtexture.get())
    pain->color.a += (1 - hitpoints / 1000 - pain->color.a) * std::clamp(dt / 0.5f, 0.0f, 1.0f);
}

void playercontroller::Damage(float damage) {
  // The camera scales this again by frame time and 20: damage 30 sends 10, a kick of 4 degrees in
  // a 0.02 second frame.
  if (recoilCamera) recoilCamera->SendMessage("dorecoil", damage / 3);
  const bool looping = firstVoice && firstVoice->isPlaying();
  // Index 0 holds the clip played last, so the same cry never comes twice
  // in a row; fewer than two clips means no cry at all.
  if (!looping && hitpoints >= 0 && hurtsounds.size() >= 2) {
    const int i = engine::WorldRandom().Range(1, int(hurtsounds.size()));
    PlayOnce(hurtsounds[size_t(i)], 0.9f + engine::WorldRandom().Value() * 0.1f);
    // Moves the clip just played to index 0, outside the range of the next draw.
    std::swap(hurtsounds[0], hurtsounds[size_t(i)]);
  }
  // May go below zero. The node isn't destroyed here, because Land calls this in the middle of
  // Update and still needs the components afterwards.
  hitpoints -= damage;
}

// A blocked ray leaves the stance unchanged and reports nothing, so callers have to read crouching
// afterwards.
void playercontroller::crouchcheck() {
  // Standing up and crouching down both need the head room of a standing
  // player above the feet.
  if (!engine::Physics::Raycast(node().position(), kUp, 2.2f, mask.bits, engine::QueryTriggers::Ignore))
    crouching = !crouching;
}

void playercontroller::PlayLoop(const std::string& clip) {
  engine::AudioSource* voice = firstVoice.get();
  if (!voice || clip.empty()) return;
  // The clip is set even while the voice is playing; Play is called only when it has stopped, so
  // calling this every frame doesn't restart the loop.
  voice->clip = clip;
  if (!voice->isPlaying()) {
    voice->loop = true;
    voice->Play();
  }
}

// Uses the second voice, so single sounds leave the clip and pitch of the movement loop on the
// first voice untouched.
void playercontroller::PlayOnce(const std::string& clip, float pitch) {
  engine::AudioSource* voice = secondVoice.get();
  if (!voice || clip.empty()) return;
  voice->pitch = pitch;
  voice->PlayOneShot(clip);
}

// Keeps the weapon and head animators on the same parameter value; either may be absent.
void playercontroller::SetBoth(const char* parameter, bool value) {
  for (engine::Animator* a : {weaponanimator.get(), headanimator.get()})
    if (a) a->SetBool(parameter, value);
}
