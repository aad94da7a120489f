#pragma once
// The scope picture over the view: shown while the player aims a weapon that
// has scopeOverlay set and the view has narrowed close to its zoomFOV; the
// weapon model is hidden meanwhile (the eye is behind the scope, not beside
// the gun). The picture's own Image and those of its children (the black
// side bands) switch together.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlayerWeapons;
class FPSPlayer;

class ScopeOverlay : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(ScopeOverlay)
 public:
  float fovMargin = 6;  // shown once the view is within this many degrees of zoomFOV

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;
  bool shown() const { return shown_; }

 private:
  void Show(bool on);
  engine::Ref<PlayerWeapons> weapons_;
  engine::Ref<FPSPlayer> player_;
  engine::Ref<engine::Node> hiddenModel_;
  bool shown_ = false;
};
