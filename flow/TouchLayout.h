#pragma once
// Lays out the mission's on-screen controls for the window they are shown
// on. Sizes follow the screen height, clamped so a finger can always hit a
// control and a big monitor does not get giant ones; the controls sit in
// the bottom corners clear of the HUD's read-outs (every active widget
// beside this node: time, health, targets, level, ammunition, the pause
// button), pushed up above any read-out they would cover. The joystick's
// idle ring goes bottom left with the sprint and crouch buttons beside it;
// fire takes the bottom-right corner with jump, zoom and weapon swap in a
// row above it, clear of the weapon held low on the right. Labels never
// drop below a readable size.
//
// Sits on the node whose children are the buttons (named Fire, Jump, Zoom,
// Weapon, Crouch, Sprint, each with a "Label" text child); the joystick is
// the input system's touch controls.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

class TouchLayout : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(TouchLayout)
 public:
  float buttonShare = 0.17f;      // button side per screen height
  float minButtonPixels = 64;     // about a fingertip on a small phone
  float maxButtonPixels = 170;
  float stickShare = 0.16f;       // joystick radius per screen height
  float minLabelPixels = 14;      // the smallest readable label text

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;

  struct Placement {
    std::string name;
    engine::UIRect button;
    engine::UIRect label;  // under the button
  };
  struct Result {
    std::vector<Placement> buttons;
    engine::Vec2 stickCentre{0};
    float stickRadius = 0;
    float labelPixels = 0;
  };
  // The layout for a screen, avoiding the given rectangles (window pixels).
  Result Compute(engine::Vec2 screen, const std::vector<engine::UIRect>& avoid) const;

 private:
  void Apply(engine::Vec2 screen);
  engine::Vec2 laidOutFor_{0};
};
