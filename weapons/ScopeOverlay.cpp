/*
 * Each frame Update decides from the weapon in hand, the player's zoom and the camera's field of
 * view whether the picture belongs on screen. Show runs only when that answer changes and switches
 * the images. Hiding the model is checked every frame while the picture is on, and Show turns the
 * remembered model back on at the end.
 */
#include "weapons/ScopeOverlay.h"

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "player/FPSPlayer.h"
#include "weapons/Ironsights.h"
#include "engine/render/Camera.h"
#include "weapons/PlayerWeapons.h"

LONGSHOT_COMPONENT(ScopeOverlay);

void ScopeOverlay::Reflect(engine::FieldVisitor& v) { v.Field("fovMargin", fovMargin); }

void ScopeOverlay::Update() {
  if (!player_) {
    engine::Node* p = node().scene().FindWithTag("Player");
    player_ = p ? p->GetComponent<FPSPlayer>() : nullptr;
    if (player_ && player_->weaponObj) weapons_ = player_->weaponObj->GetComponent<PlayerWeapons>();
  }
  WeaponBehavior* w = weapons_ ? weapons_->CurrentWeaponBehaviorComponent.get() : nullptr;
  Ironsights* sights = player_ ? player_->node().GetComponent<Ironsights>() : nullptr;
  engine::Camera* cam = sights ? sights->mainCamera() : nullptr;
  // With zoomFOV 20, a scale of 1 and the default margin of 6, the picture appears once the view
  // is below 26 degrees.
  const bool on = w && w->scopeOverlay && player_->zoomed && cam && cam->fieldOfView < w->zoomFOV * sights->FovScale() + fovMargin;
  if (on != shown_) Show(on);
  if (on && w) {
    engine::Node* model = w->node().Find("Anim/Model");
    // A model that is already inactive is not remembered, so Show will not turn on something
    // hidden elsewhere.
    if (model && model->activeSelf()) {
      model->SetActive(false);
      hiddenModel_ = model;
    }
  }
}

void ScopeOverlay::Show(bool on) {
  shown_ = on;
  std::vector<engine::Image*> images;
  node().GetComponentsInChildren(images, true);
  for (engine::Image* image : images) image->SetEnabled(on);
  if (!on && hiddenModel_) {
    hiddenModel_->SetActive(true);
    hiddenModel_ = nullptr;
  }
}
