#pragma once
// What the player sees of its own state: the pain flash, the camera kick of
// a hit, the marks toward the attacker, the crosshair (its picture, colour, visibility and place) and the
// hit marker. The fields are the FPSPlayer's; this one class drives them.
#include "engine/core/Math.h"

namespace engine {
class Image;
class Node;
}  // namespace engine
class FPSPlayer;

class PlayerView {
 public:
  explicit PlayerView(FPSPlayer& player) : p_(player) {}

  void SetUpPainFade();
  void SetUpCrosshair();

  // The pain overlay fades in from `color`.
  void FlashPain(const engine::Color& color);
  // Points the HUD's damage marks toward an attacker (when there is one).
  void ShowDamageFrom(const engine::Vec3& from, engine::Node* attacker);
  void KickCamera(float damage);

  void UpdateHitTime();
  void UpdateHitmarker();
  void UpdateCrosshairVisibility();
  // true: the aiming reticle; false: the pick-up reticle.
  void UpdateReticle(bool reticleType);
  // Late in the frame, once the camera has moved.
  void PlaceCrosshair();

 private:
  engine::Image* CrosshairImage() const;
  engine::Image* HitmarkerImage() const;

  FPSPlayer& p_;
};
