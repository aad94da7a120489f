/*
 * Drives the player's screen feedback: pain flash, damage marks, camera kick, hitmarker and
 * crosshair. The state lives in the FPSPlayer's fields, which the methods use to pass results to
 * one another. The two SetUp methods assign images, sprites and starting colours that the later
 * updates rely on. UpdateReticle picks the sprite, UpdateCrosshairVisibility its alpha and whether
 * it shows, and PlaceCrosshair its position.
 */
#include "player/PlayerView.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "player/CameraControl.h"
#include "player/DamageIndicator.h"
#include "player/FPSPlayer.h"
#include "player/PainFade.h"
#include "player/PlayerPhysics.h"
#include "player/PlayerSupport.h"
#include "player/SmoothMouseLook.h"

using namespace playersupport;

// Gives the PainFade the Image on its own node and takes PainColor from that image. The overlay is
// left inactive until FlashPain switches it on.
void PlayerView::SetUpPainFade() {
  if (!p_.painFadeObj) {
    MissingReference("painFadeObj");
    return;
  }
  p_.painFadeObj->SetActive(true);
  if (auto* fade = p_.painFadeObj->GetComponent<PainFade>()) {
    fade->painImage = p_.painFadeObj->GetComponent<engine::Image>();
    if (fade->painImage) p_.PainColor = fade->painImage->color;
  }
  p_.painFadeObj->SetActive(false);
}

void PlayerView::SetUpCrosshair() {
  engine::Image* cross = CrosshairImage();
  engine::Image* marker = HitmarkerImage();
  if (cross) cross->sprite = p_.aimingReticle;
  if (marker) marker->sprite = p_.hitmarkerReticle;
  SetActive(p_.hitmarkerUiObj, false);
  p_.pickupReticleColor.a = 0.95f;
  if (cross) p_.initialReticleColor = cross->color;
  if (!p_.crosshairEnabled) {
    // Zero alpha hides both widgets while their sprites stay assigned.
    p_.reticleColor.a = 0;
    if (cross) cross->color = p_.reticleColor;
    if (marker) marker->color = p_.reticleColor;
  } else {
    p_.reticleColor.a = p_.initialReticleColor.a;
    if (marker) marker->color = p_.hitmarkerColor;
  }
}

// ---------------------------------------------------------------------------
// Hits

void PlayerView::FlashPain(const engine::Color& color) {
  if (!p_.painFadeObj) return;
  // Must come before FadeIn, because a sequence starts only on an active node.
  p_.painFadeObj->SetActive(true);
  if (auto* fade = p_.painFadeObj->GetComponent<PainFade>()) fade->FadeIn(color, 0.75f);
}

void PlayerView::ShowDamageFrom(const engine::Vec3& from, engine::Node* attacker) {
  if (!p_.damageDirectionObj) return;
  if (auto* marks = p_.damageDirectionObj->GetComponent<DamageIndicator>()) marks->Hit(from, attacker);
}

void PlayerView::KickCamera(float damage) {
  CameraControl* cc = p_.CameraControlComponent.get();
  engine::Node* cam = p_.mainCamera();
  if (!cam || (cc && cc->thirdPersonActive)) return;
  // Never a kick so small it reads as a jitter: 1..49 counts as 50.
  auto draw = [] {
    int v = engine::WorldRandom().Range(-100, 100);
    if (v >= 1 && v <= 49) v = 50;
    // Negative draws mirror this: -50..-1 becomes -50. A drawn 0 stays 0, so that axis gets no
    // kick.
    if (v >= -50 && v <= -1) v = -50;
    return float(v);
  };
  const float pitchKick = draw();
  const float yawKick = draw();
  engine::Vec3 e = cam->localEulerAngles();
  e.x -= pitchKick;
  e.y -= yawKick;
  const engine::Quat target = engine::EulerDegrees(e);
  // t is the share of the drawn turn that is applied. With painScreenKickAmt at 20, 10 damage
  // gives 10 / 200 = 0.05, so a pitch draw of 100 alone tilts the view 5 degrees. Zoomed without a
  // blocking weapon, it drops to about 0.017.
  float t = damage / (p_.painScreenKickAmt * 10);
  if (p_.zoomed && !p_.weapon.isBlockingWeapon()) t /= 3;
  // A block replaces the share whatever the damage, and comes after the zoom division so it isn't
  // reduced by it.
  if (p_.blockState) t = 0.025f;
  // Heavy damage can apply at most 15% of the drawn turn.
  t = std::clamp(t, 0.0f, 0.15f);
  cam->SetLocalRotation(glm::slerp(cam->localRotation(), target, t));
}

void PlayerView::UpdateHitTime() {
  p_.hitTime = Now();
  // Clearing the flag lets a hit that lands while the marker is still up play its sound again.
  p_.hitMarkerState = false;
}

void PlayerView::UpdateHitmarker() {
  const float now = Now();
  if (now < p_.hitTime + 0.3f) {
    const bool melee = p_.weapon.meleeSwingDelay.Get() != 0 || p_.weapon.meleeActive.Get();
    // The flag keeps the sound to one play per hit, though this runs repeatedly during the 0.3 s
    // window. Melee hits show no marker.
    if (!p_.hitMarkerState && !melee) {
      SetActive(p_.hitmarkerUiObj, true);
      p_.hitmarkfx.PlayOnce(p_.hitMarker, 1);
      p_.hitMarkerState = true;
    }
  } else {
    p_.hitMarkerState = false;
    SetActive(p_.hitmarkerUiObj, false);
  }
}

// ---------------------------------------------------------------------------
// Crosshair

void PlayerView::UpdateCrosshairVisibility() {
  const CurrentWeaponView& weapon = p_.weapon;
  CameraControl* cc = p_.CameraControlComponent.get();
  const bool thirdPerson = cc && cc->thirdPersonActive;
  const bool blocking = weapon.isBlockingWeapon();
  // Zooming hides the crosshair unless the weapon asks to keep it, or dzAiming is on with a weapon
  // that doesn't block.
  const bool zoomedHides = p_.zoomed && !weapon.showZoomedCrosshair.Get() && !(p_.dzAiming && !blocking);
  const bool hideRule = p_.sights.reloading.Get() || zoomedHides;
  const float now = Now();
  if (hideRule && !thirdPerson) {
    const bool noSwing = weapon.meleeSwingDelay.Get() == 0;
    // When this test fails the crosshair keeps its last state, so a melee swing in progress
    // doesn't hide it unless the weapon blocks.
    if (p_.crosshairVisibleState && !weapon.unarmed.Get() && (noSwing || blocking)) p_.crosshairVisibleState = false;
  } else {
    // Equal counts pass at once. Otherwise the last reload must have run out: started at 10 and
    // lasting 1.5, it passes just after 11.5. The crosshair also waits 0.2 s after zooming stops.
    const bool reloadDone = weapon.bulletsPerClip.Get() == weapon.bulletsToReload.Get() ||
                            now > weapon.reloadLastStartTime.Get() + weapon.reloadLastTime.Get();
    if (reloadDone && now - p_.zoomStopTime > 0.2f) p_.crosshairVisibleState = true;
  }

  engine::Image* cross = CrosshairImage();
  if (!cross) return;
  float alpha;
  if (!p_.crosshairEnabled || !weapon.showAimingCrosshair.Get()) {
    alpha = 0;
  } else if (p_.pivot.deadzoneZooming.Get()) {
    if (thirdPerson) alpha = p_.initialReticleColor.a;
    else if (p_.zoomed) alpha = 1;
    else alpha = p_.pivot.swayLeadingMode.Get() ? p_.initialReticleColor.a : 0;
  } else {
    alpha = p_.pivot.deadzoneLooking.Get() ? 1 : p_.initialReticleColor.a;
  }
  // Stored as well as drawn, because UpdateReticle colours the aiming sprite from this field.
  p_.reticleColor.a = alpha;
  engine::Color c = p_.crosshairTextureState ? p_.pickupReticleColor : p_.reticleColor;
  // The pickup reticle skips this and keeps its own alpha, so the aiming rules above can't fade
  // it.
  if (!p_.crosshairTextureState) c.a = alpha;
  cross->color = c;
  if (p_.crosshairUiObj) cross->SetEnabled(p_.crosshairVisibleState);
}

// True selects the aiming sprite, false the pickup one. crosshairTextureState holds the opposite,
// true while the pickup sprite is up, and PlayerUse reads it to know when to switch back.
void PlayerView::UpdateReticle(bool reticleType) {
  engine::Image* cross = CrosshairImage();
  if (reticleType) {
    if (cross) {
      cross->sprite = p_.aimingReticle;
      cross->color = p_.reticleColor;
    }
    p_.crosshairTextureState = false;
  } else {
    if (cross) {
      // pickupTex, when set, takes the place of the default pickup sprite.
      cross->sprite = p_.pickupTex.empty() ? p_.pickupReticle : p_.pickupTex;
      cross->color = p_.pickupReticleColor;
    }
    p_.crosshairTextureState = true;
  }
}

void PlayerView::PlaceCrosshair() {
  SmoothMouseLook* look = p_.MouseLookComponent.get();
  engine::Node* cam = p_.mainCamera();
  engine::Camera* camera = cam ? cam->GetComponent<engine::Camera>() : nullptr;
  // The middle of the viewport, kept when the crosshair doesn't have to follow the aim.
  engine::Vec2 pos{0.5f, 0.5f};
  if (camera && look && (look->dzAiming || p_.raycastCrosshair) && !p_.weapon.unarmed.Get()) {
    PlayerHit hit;
    if (PlayerPhysics::Raycast(p_.scene(), cam->position(), p_.AimDirection(), 100, p_.rayMask, &hit)) {
      const engine::Vec3 v = camera->WorldToViewportPoint(hit.point);
      pos = {v.x, v.y};
    } else {
      // Nothing within 100 units: a point 200 units out from the weapon's origin, along the
      // pivot's forward, is projected instead. Without a pivot the camera's forward serves.
      engine::Node* pivotNode = p_.WeaponPivotComponent ? &p_.WeaponPivotComponent->node() : cam;
      const engine::Vec3 v = camera->WorldToViewportPoint(p_.weapon.origin.Get() + pivotNode->forward() * 200.0f);
      pos = {v.x, v.y};
    }
  }
  p_.camCrosshairPos = pos;
  // The widgets sit centre-anchored on a full-screen parent: the viewport
  // offset from the middle becomes an anchor shift.
  for (const auto& obj : {p_.crosshairUiObj, p_.hitmarkerUiObj}) {
    if (!obj) continue;
    if (auto* rt = obj->GetComponent<engine::RectTransform>()) {
      // Equal anchors pin the widget to a point without stretching it. A pos of (0.6, 0.5) on a
      // parent 1920 wide shifts it 192 to the right of the middle.
      rt->anchorMin = pos;
      rt->anchorMax = pos;
    }
  }
  p_.hitmarkerColor.a = 0.7f;
}

// Null when the object is unset or has no Image, so callers test the result before using it.
engine::Image* PlayerView::CrosshairImage() const {
  return p_.crosshairUiObj ? p_.crosshairUiObj->GetComponent<engine::Image>() : nullptr;
}

engine::Image* PlayerView::HitmarkerImage() const {
  return p_.hitmarkerUiObj ? p_.hitmarkerUiObj->GetComponent<engine::Image>() : nullptr;
}
