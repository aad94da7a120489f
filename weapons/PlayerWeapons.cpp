/*
 * Holds the weapon slots and carries out every change of weapon. Start checks the scene, numbers
 * the slots and raises the first weapon. After that Update turns input into calls of the
 * SelectWeapon sequence, which lowers the old weapon, waits, raises the chosen one through
 * RaiseInto and puts the others away. RaiseInto hands the raised weapon to FPSPlayer and
 * Ironsights. Slot 0 is the bare hands. The switching, grenade and dropWeapon flags link the steps
 * across frames, so the order in which they are set and read matters.
 */
#include "weapons/PlayerWeapons.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "weapons/Ironsights.h"

LONGSHOT_COMPONENT(PlayerWeapons);

namespace {
const char* kTag = "<color=red>PlayerWeapons:</color> ";
}

void PlayerWeapons::Reflect(engine::FieldVisitor& v) {
  v.Field("playerObj", playerObj);
  v.Field("cameraObj", cameraObj);
  v.Field("CurrentWeaponBehaviorComponent", CurrentWeaponBehaviorComponent);
  v.Field("firstWeapon", firstWeapon);
  v.Field("maxWeapons", maxWeapons);
  v.Field("backupWeapon", backupWeapon);
  v.Field("grenadeWeapon", grenadeWeapon);
  v.Field("totalWeapons", totalWeapons);
  v.Field("currentWeapon", currentWeapon);
  v.Field("currentGrenade", currentGrenade);
  v.Field("weaponOrder", weaponOrder);
  v.Field("grenadeOrder", grenadeOrder);
  v.Field("waterMuzzleFlashColor", waterMuzzleFlashColor);
  v.Field("switchTime", switchTime);
  v.Field("sprintSwitchTime", sprintSwitchTime);
  v.Field("switching", switching);
  v.Field("displayingGrenade", displayingGrenade);
  v.Field("sprintSwitching", sprintSwitching);
  v.Field("dropWeapon", dropWeapon);
  v.Field("deadDropped", deadDropped);
  v.Field("changesnd", changesnd);
  v.Field("prevWepToGrenIndex", prevWepToGrenIndex);
  v.Field("pullGrenadeState", pullGrenadeState);
  v.Field("grenadeThrownState", grenadeThrownState);
  v.Field("offhandThrowActive", offhandThrowActive);
  v.Field("shellParentTime", shellParentTime);
}

void PlayerWeapons::Awake() { levelStart_ = float(engine::Time().time); }

// Counts from this component's Awake. The code below treats the start of a level apart: no switch
// sound in the first second, and no input or lowering in the first two.
float PlayerWeapons::LevelTime() const { return float(engine::Time().time) - levelStart_; }

// Gives null for an index out of range, an empty slot or an object without a WeaponBehavior, so
// callers can pass any index.
WeaponBehavior* PlayerWeapons::WeaponAt(int index) const {
  if (index < 0 || index >= int(weaponOrder.size()) || !weaponOrder[index]) return nullptr;
  return weaponOrder[index]->GetComponent<WeaponBehavior>();
}

// The scene must give every slot a weapon and reach firstWeapon; a broken
// arsenal is reported once and leaves the inventory switched off rather
// than indexing past the list.
bool PlayerWeapons::CheckScene() {
  const std::string where = node().Path();
  if (int(weaponOrder.size()) < firstWeapon + 1) {
    engine::Log::Error(std::string(kTag) + where + ": weaponOrder holds " + std::to_string(weaponOrder.size()) +
                       " entries but firstWeapon is " + std::to_string(firstWeapon) +
                       "; it must hold at least firstWeapon + 1");
    return false;
  }
  for (size_t i = 0; i < weaponOrder.size(); ++i) {
    if (!WeaponAt(int(i))) {
      engine::Log::Error(std::string(kTag) + where + ": weaponOrder." + std::to_string(i) +
                         " names no object with a WeaponBehavior");
      return false;
    }
  }
  // The first grenade is required because Start takes its slot number from it.
  if (grenadeOrder.empty() || !grenadeOrder[0] || !grenadeOrder[0]->GetComponent<WeaponBehavior>()) {
    engine::Log::Error(std::string(kTag) + where + ": grenadeOrder must hold at least one weapon object");
    return false;
  }
  return true;
}

// Works along a chain: the parent gives the camera, the camera's CameraControl gives the player,
// and the player gives the rest. Objects set in the scene take precedence.
void PlayerWeapons::FindReferences() {
  if (!cameraObj) cameraObj = node().parent();
  if (cameraObj) CameraControlComponent = cameraObj->GetComponent<CameraControl>();
  if (!playerObj && CameraControlComponent) playerObj = CameraControlComponent->playerObj.get();
  if (playerObj) {
    InputComponent = playerObj->GetComponent<InputControl>();
    FPSWalkerComponent = playerObj->GetComponent<FPSRigidBodyWalker>();
    FPSPlayerComponent = playerObj->GetComponent<FPSPlayer>();
    IronsightsComponent = playerObj->GetComponent<Ironsights>();
  }
}

void PlayerWeapons::Start() {
  FindReferences();
  weaponBehaviors.clear();
  std::vector<WeaponBehavior*> all;
  node().GetComponentsInChildren(all, true);
  for (WeaponBehavior* w : all) weaponBehaviors.emplace_back(w);
  if (playerObj) {
    aSource_ = playerObj->AddComponent<engine::AudioSource>();
    aSource_->playOnAwake = false;
    aSource_->spatialBlend = 0;
  }
  valid_ = CheckScene();
  if (!valid_) {
    // Nothing in the hands: every weapon object stays put away.
    for (auto& w : weaponBehaviors)
      if (w) w->node().SetActive(false);
    // started_ stays false as well, so Update does nothing from here on.
    return;
  }
  CurrentWeaponBehaviorComponent = WeaponAt(firstWeapon);
  // Has to come before grenadeWeapon is read below, since that is the grenade's slot number.
  // CheckScene has made sure that no slot is empty.
  for (size_t i = 0; i < weaponOrder.size(); ++i) WeaponAt(int(i))->weaponNumber = int(i);
  currentGrenade = 0;
  GrenadeWeaponBehaviorComponent = grenadeOrder[0]->GetComponent<WeaponBehavior>();
  grenadeWeapon = GrenadeWeaponBehaviorComponent->weaponNumber;
  WeaponBehavior* first = WeaponAt(firstWeapon);
  // A first weapon that isn't carried gives way to the bare hands.
  StartSelect(first->haveWeapon ? firstWeapon : 0);
  // The backup weapon can't be dropped and isn't counted, so it has to be marked before the total
  // is taken.
  if (WeaponBehavior* backup = WeaponAt(backupWeapon)) {
    backup->droppable = false;
    backup->addsToTotalWeaps = false;
  }
  UpdateTotalWeapons();
  started_ = true;
}

// Starts at slot 1, as the hands don't count as a weapon. A total of zero can still mean that the
// backup weapon is carried.
void PlayerWeapons::UpdateTotalWeapons() {
  totalWeapons = 0;
  for (size_t i = 1; i < weaponOrder.size(); ++i) {
    WeaponBehavior* w = WeaponAt(int(i));
    if (w && w->haveWeapon && w->addsToTotalWeaps) ++totalWeapons;
  }
}

// Covers every weapon found under this node by Start, including any that weaponOrder doesn't list.
void PlayerWeapons::GiveAllWeaponsAndAmmo() {
  for (auto& w : weaponBehaviors) {
    if (!w) continue;
    w->haveWeapon = true;
    w->ammo = w->maxAmmo;
  }
}

// Crawling counts as running here: the weapon goes into the same pose instead of playing the
// switch animation.
bool PlayerWeapons::RunPose() const {
  const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  return walker && (walker->canRun || (walker->prone && walker->moving));
}

engine::AnimatorLink* PlayerWeapons::cameraAnimation() const {
  CameraControl* view = CameraControlComponent.get();
  return view ? &view->CameraAnimatorComponent : nullptr;
}

void PlayerWeapons::StartSelect(int index) { StartSequence(SelectWeapon(index, false, false)); }

void PlayerWeapons::LateUpdate() {
  // Done in LateUpdate so the weapons follow where the camera ended up this frame. Only the
  // position is copied, not the rotation.
  if (cameraObj) node().SetPosition(cameraObj->position());
}

// Closed while a switch is under way, in the air during a sprint, while an object is held or while
// the camera toggle is held. Shooting closes it too, except for a dead player, whose weapon still
// has to be dropped in HandleInput.
bool PlayerWeapons::InputGateOpen() const {
  const engine::Clock& clock = engine::Time();
  if (LevelTime() <= 2.0f || clock.timeScale <= 0 || switching) return false;
  const FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  if (walker && walker->sprintActive && !walker->grounded) return false;
  if (walker && walker->holdingObject) return false;
  const InputControl* input = InputComponent.get();
  if (input && input->toggleCameraHold) return false;
  const bool dead = FPSPlayerComponent && FPSPlayerComponent->hitPoints < 1;
  if (CurrentWeaponBehaviorComponent && CurrentWeaponBehaviorComponent->shooting && !dead) return false;
  return true;
}

void PlayerWeapons::Update() {
  if (!valid_ || !started_) return;
  if (grenadeThrownState) {
    StartSequence(SelectWeapon(prevWepToGrenIndex, false, true));
    offhandThrowActive = pullGrenadeState = grenadeThrownState = false;
  }
  if (InputGateOpen()) HandleInput();
  // Runs after the input, so a switch started this frame shuts the gate from the next one.
  Bookkeeping();
}

void PlayerWeapons::HandleInput() {
  HandleGrenadeSelect();
  HandleOffhandThrow();
  // Grenades are handled above this line and so still work while sprintSwitching is set; dropping,
  // cycling and the number keys don't.
  if (sprintSwitching) return;
  const InputControl* input = InputComponent.get();
  FPSPlayer* player = FPSPlayerComponent.get();
  WeaponBehavior* current = CurrentWeaponBehaviorComponent.get();
  const bool sprinting = FPSWalkerComponent && FPSWalkerComponent->sprintActive;
  // The hands can't be dropped, nor can anything during a grenade pull or a sprint.
  if (input && input->dropPress && currentWeapon != 0 && !pullGrenadeState && !sprinting && current &&
      current->droppable && !current->dropWillDupe) {
    DropWeapon(currentWeapon);
  }
  // On death the weapon is dropped once, even one marked as not droppable; deadDropped keeps it
  // from happening again every frame.
  if (player && player->hitPoints < 1 && !deadDropped && current) {
    current->droppable = true;
    deadDropped = true;
    DropWeapon(currentWeapon);
  }
  // Comes after the drops on purpose: DropWeapon may only set dropWeapon, and HandleCycling then
  // picks the next weapon in the same frame.
  if (engine::Time().timeScale > 0) HandleCycling();
  HandleNumberKeys();
}

void PlayerWeapons::HandleGrenadeSelect() {
  const InputControl* input = InputComponent.get();
  if (!input || !input->selectGrenPress || displayingGrenade) return;
  const int last = int(grenadeOrder.size()) - 1;
  // With three kinds, index 2 wraps to 0. Only the very next kind is tried; if it isn't carried or
  // has no ammo, the current kind is kept and shown again.
  const int candidate = currentGrenade == last ? 0 : currentGrenade + 1;
  auto carriedWithAmmo = [](WeaponBehavior* w) { return w && w->haveWeapon && w->ammo > 0; };
  if (carriedWithAmmo(grenadeOrder[candidate]->GetComponent<WeaponBehavior>())) currentGrenade = candidate;
  GrenadeWeaponBehaviorComponent = grenadeOrder[currentGrenade]->GetComponent<WeaponBehavior>();
  if (!carriedWithAmmo(GrenadeWeaponBehaviorComponent.get())) return;
  grenadeWeapon = GrenadeWeaponBehaviorComponent->weaponNumber;
  // Saved before the selection, because raising the grenade overwrites currentWeapon.
  prevWepToGrenIndex = currentWeapon;
  displayingGrenade = true;
  grenDisplayTime = float(engine::Time().time);
  StartSequence(SelectWeapon(grenadeWeapon, true, false));
  StartSequence(DisplayGrenadeSwitch());
}

// The throw button takes the grenade out over whatever is in hand, throws
// it (the grenade weapon runs the pull and release) and goes back to the
// weapon before: the grenade's own release sets grenadeThrownState.
void PlayerWeapons::HandleOffhandThrow() {
  const InputControl* input = InputComponent.get();
  WeaponBehavior* grenade = GrenadeWeaponBehaviorComponent.get();
  if (!input || !input->grenadeHold || !grenade || grenade->ammo <= 0) return;
  // Refused when the grenade is already in hand, being shown or being pulled, so
  // prevWepToGrenIndex can't come to point at the grenade itself.
  if (currentWeapon == grenadeWeapon || displayingGrenade || pullGrenadeState) return;
  if (WeaponBehavior* current = CurrentWeaponBehaviorComponent.get()) current->CancelWeaponPull(false);
  // Set before the selection, which reads it to leave out the switch sound and the camera move.
  offhandThrowActive = true;
  prevWepToGrenIndex = currentWeapon;
  // The selection checks pullGrenadeState as it starts, so it is set after.
  StartSequence(SelectWeapon(grenadeWeapon, true, false));
  pullGrenadeState = true;
  grenadeThrownState = false;
}

// The weapon in hand is never a candidate, so a search that finds nothing else ends at -1.
bool PlayerWeapons::Candidate(int i, bool skipBackup) const {
  const WeaponBehavior* w = WeaponAt(i);
  if (!w || !w->haveWeapon || !w->cycleSelect || i == currentWeapon) return false;
  return !(skipBackup && i == backupWeapon);
}

// Searches upward and then wraps. With five slots and slot 3 in hand it tries 4, then 0, 1 and 2.
// The second pass can stop short of the last slot because the first has covered it. After a drop
// the backup weapon is passed over in favour of a counted one.
int PlayerWeapons::NextCandidate() const {
  const int last = int(weaponOrder.size()) - 1;
  const bool skipBackup = dropWeapon;
  for (int i = currentWeapon; i <= last; ++i)
    if (Candidate(i, skipBackup)) return i;
  for (int i = 0; i < last; ++i)
    if (Candidate(i, skipBackup)) return i;
  return -1;
}

// The same search downward, wrapping to the last slot. It doesn't pass over the backup weapon.
int PlayerWeapons::PreviousCandidate() const {
  for (int i = currentWeapon; i >= 0; --i)
    if (Candidate(i, false)) return i;
  for (int i = int(weaponOrder.size()) - 1; i >= 0; --i)
    if (Candidate(i, false)) return i;
  return -1;
}

void PlayerWeapons::HandleCycling() {
  const InputControl* input = InputComponent.get();
  if (!input) return;
  // If both directions are asked for in one frame, previous wins.
  const bool previous = input->mouseWheel < 0 || input->selectPrevPress || input->xboxDpadLeftHold;
  // A drop that leaves other counted weapons acts like a press of the next button.
  const bool next = input->mouseWheel > 0 || input->selectNextPress || input->xboxDpadRightHold ||
                    (dropWeapon && totalWeapons != 0);
  int target = -1;
  if (previous) target = PreviousCandidate();
  else if (next) target = NextCandidate();
  if (target >= 0) StartSelect(target);
}

void PlayerWeapons::HandleNumberKeys() {
  const InputControl* input = InputComponent.get();
  if (!input) return;
  // Takes the whole call: a number key pressed in the same frame is ignored.
  if (input->holsterPress) {
    if (currentWeapon != 0) StartSelect(0);
    return;
  }
  const bool keys[9] = {input->selectWeap1Press, input->selectWeap2Press, input->selectWeap3Press,
                        input->selectWeap4Press, input->selectWeap5Press, input->selectWeap6Press,
                        input->selectWeap7Press, input->selectWeap8Press, input->selectWeap9Press};
  const int last = int(weaponOrder.size()) - 1;
  // Key k stands for slot k, as slot 0 is the hands. The lowest pressed key that has a slot wins,
  // and the key of the weapon in hand does nothing.
  for (int k = 1; k <= 9; ++k) {
    if (!keys[k - 1] || k > last) continue;
    if (k != currentWeapon) StartSelect(k);
    return;
  }
}

void PlayerWeapons::Bookkeeping() {
  const float now = float(engine::Time().time);
  switching = now < switchTime + kSwitchWindow;
  // Two seconds outlast the whole display: one second in view, then the return with its 0.2 s
  // lowering. Until then another grenade can't be chosen and the switch sound stays off.
  if (displayingGrenade && now > grenDisplayTime + 2.0f) displayingGrenade = false;
  sprintSwitching = now < sprintSwitchTime + kSprintSwitchWindow;
}

engine::Sequence PlayerWeapons::DisplayGrenadeSwitch() {
  co_await engine::Wait(1.0f);
  StartSequence(SelectWeapon(prevWepToGrenIndex, false, true));
}

// The early exits refuse a switch before anything but dropWeapon has changed. Slot 0 needs no
// haveWeapon, and isOffhandThrow lets through weapons that the cycle leaves out. currentWeapon
// changes only in RaiseInto, so it still names the old weapon during the wait.
engine::Sequence PlayerWeapons::SelectWeapon(int index, bool isOffhandThrow, bool endOffhandThrow) {
  dropWeapon = false;
  WeaponBehavior* target = WeaponAt(index);
  if (!target) co_return;
  if (!target->haveWeapon && index != 0) co_return;
  if (!target->cycleSelect && !isOffhandThrow) co_return;
  if (FPSWalkerComponent && FPSWalkerComponent->hideWeapon) co_return;
  if (pullGrenadeState) co_return;

  // Taking up a real weapon takes the hands out of the carried set, so cycling doesn't stop at
  // them.
  if (index != 0)
    if (WeaponBehavior* hands = WeaponAt(0)) hands->haveWeapon = false;
  if (FPSPlayerComponent) FPSPlayerComponent->zoomed = false;
  WeaponBehavior* old = WeaponAt(currentWeapon);
  if (old) {
    // Where bulletsToReload differs from bulletsPerClip the clip fills in parts: the reload pose
    // is broken off, and the count starts again at zero next time.
    if (old->bulletsToReload != old->bulletsPerClip && old->reloading()) old->animation().Fire("Neutral");
    old->StopReload();
    if (old->bulletsToReload != old->bulletsPerClip) old->bulletsReloaded = 0;
  }
  // Left set, this would keep Ironsights from aiming with the new weapon.
  if (IronsightsComponent) IronsightsComponent->reloading = false;
  // Opens the window that Bookkeeping turns into switching. Ironsights also measures readyTimeAmt
  // from this stamp before it allows aiming.
  switchTime = float(engine::Time().time);

  if (LevelTime() > 1.0f && !offhandThrowActive && !displayingGrenade) {
    if (aSource_ && !changesnd.empty()) aSource_->PlayOneShot(changesnd, 1);
    if (engine::AnimatorLink* camera = cameraAnimation()) camera->Fire("CamSwitch", 1);
  }
  // The old weapon goes down, or into the run pose when the player runs.
  if (old && old->node().activeSelf()) {
    if (RunPose()) {
      old->animation().Fire("SprintBack");
      old->sprintAnimState = true;
    } else {
      old->animation().Fire("Switch");
    }
  }
  // Early in the level there is no wait, so the first weapon is raised without a lowering before
  // it.
  if (LevelTime() > 2.0f) {
    if (old && old->node().activeSelf()) old->SetState(weapons::WeaponState::Lowering);
    if (IronsightsComponent)
      IronsightsComponent->switchMove = old && old->verticalWeapon && !isOffhandThrow ? -1.2f : -0.4f;
    co_await engine::Wait(0.2f);
  }
  // Goes through every slot, not just the old and new ones, so one weapon object is left active
  // whatever was showing before.
  for (int i = 0; i < int(weaponOrder.size()); ++i) {
    if (i == index) RaiseInto(i, endOffhandThrow);
    else PutAway(i);
  }
}

void PlayerWeapons::RaiseInto(int i, bool endOffhandThrow) {
  WeaponBehavior* w = WeaponAt(i);
  if (!w) return;
  // The player and the sights are told first, so all three refer to the same weapon when its
  // animations and readying start.
  CurrentWeaponBehaviorComponent = w;
  if (FPSPlayerComponent) FPSPlayerComponent->WeaponBehaviorComponent = w;
  if (IronsightsComponent) IronsightsComponent->SetWeapon(w);
  w->node().SetActive(true);
  // The raise is asked for before the readying, which adds "Ready" to it.
  if (LevelTime() <= 2.0f) {
    w->animation().Fire("IdleForward");
  } else if (RunPose()) {
    w->animation().Fire("SprintBack");
    w->sprintAnimState = true;
  } else {
    w->animation().Fire("SwitchReverse");
  }
  if (endOffhandThrow) {
    w->isOffhandThrow = true;
    // Sets the stamp half a second back, so the switching window after a throw or a grenade
    // display closes that much sooner.
    switchTime = float(engine::Time().time) - 0.5f;
  }
  w->InitializeWeapon();
  currentWeapon = i;
  engine::Vec3 p = w->node().localPosition();
  w->node().SetLocalPosition({p.x, p.y - (LevelTime() > 2.0f ? 0.3f : 0.0f), p.z});
  // Ends the lowering set in SelectWeapon; otherwise the new weapon would be held down too.
  if (IronsightsComponent && LevelTime() > 2.0f) IronsightsComponent->switchMove = 0;
  ++switchCount_;
  engine::Log::Info("PlayerWeapons: weapon " + std::to_string(i) + " \"" + w->node().name() + "\" in hand at " +
                    std::to_string(engine::Time().time));
}

// The state and the animation are set while the object is still active, and only then is it
// switched off. sprintState is set even for weapons that were already away.
void PlayerWeapons::PutAway(int i) {
  WeaponBehavior* w = WeaponAt(i);
  if (!w) return;
  if (w->node().activeSelf()) {
    w->SetState(weapons::WeaponState::Holstered);
    w->animation().Fire("SprintBack");
    w->sprintAnimState = true;
  }
  w->sprintState = true;
  w->node().SetActive(false);
}

// haveWeapon is cleared before the recount, so the total no longer includes the dropped weapon.
void PlayerWeapons::DropWeapon(int weapon) {
  WeaponBehavior* w = WeaponAt(weapon);
  if (!w || !w->haveWeapon) return;
  w->haveWeapon = false;
  if (engine::AudioSource* other = w->otherChannel()) other->Stop();
  const bool dead = FPSPlayerComponent && FPSPlayerComponent->hitPoints < 1;
  // Asks HandleCycling for a replacement. The hands never ask, and the backup weapon does so only
  // on death.
  dropWeapon = currentWeapon != 0 && (currentWeapon != backupWeapon || dead);
  UpdateTotalWeapons();
  // Pickups thrown into the world are not part of this game's content: the
  // weapon simply leaves the inventory.
  if (dead) {
    StartSelect(0);
    return;
  }
  // Other counted weapons are left, so HandleCycling makes the choice through dropWeapon.
  if (totalWeapons != 0) return;
  if (currentWeapon == 0 || currentWeapon == backupWeapon) return;
  WeaponBehavior* backup = WeaponAt(backupWeapon);
  // Nothing counted is left: the backup weapon is raised if it is carried, otherwise the bare
  // hands.
  StartSelect(backup && backup->haveWeapon ? backupWeapon : 0);
}
