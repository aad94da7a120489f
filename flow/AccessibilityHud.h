#pragma once
// Shows the player's accessibility options (AccessOptions) on the mission
// HUD whenever they change: the captions' line on or off, the palette of
// the health bar, crosshair, hit marker and damage flash, and the scale of
// the read-outs. A read-out is scaled about its anchor, so read-outs that
// share a corner keep apart, and is then moved back inside the screen if
// it would leave it; the touch controls lay themselves out again around
// the new sizes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class RectTransform;
}  // namespace engine
class FPSPlayer;
class SoundCaptions;
struct HudPalette;

class AccessibilityHud : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(AccessibilityHud)
 public:
  engine::Ref<SoundCaptions> captions;
  engine::Ref<engine::Node> healthImage;  // segments' first child is the lit fill
  engine::Ref<FPSPlayer> fpsPlayer;
  std::vector<engine::Ref<engine::Node>> readOuts;  // scaled with the HUD scale
  // Texts whose box is made for the largest scale: only their distance from
  // the anchor and their font grow.
  std::vector<engine::Ref<engine::Node>> growingText;

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;
  void Apply();

 private:
  struct Authored {
    engine::Ref<engine::Node> node;
    engine::Vec2 anchoredPosition{0};
    int fontSize = 0;  // growing texts only
  };
  void ApplyPalette(const HudPalette& p);
  void ApplyScale(float scale);
  void KeepOnScreen(engine::Node& n, engine::RectTransform& rt, float scale);

  int applied_ = -1;
  engine::Vec2 appliedFor_{0};
  std::vector<Authored> authored_;
};
