#pragma once
// Lays out the mission's on-screen controls for the window they are shown
// on. Sizes follow the screen height, clamped so a finger can always hit a
// control and a big monitor does not get giant ones; the controls sit in
// the bottom corners clear of the HUD's read-outs (every active widget
// beside this node: time, health, targets, level, ammunition, the pause
// button), pushed up above any read-out they would cover. The joystick's
// idle ring goes bottom left with the sprint and crouch buttons beside it;
// fire takes the bottom-right corner with jump, zoom and weapon swap in a
// row above it, clear of the weapon held low on the right (a button the row
// has no room for goes beside the fire button instead). Labels never
// drop below a readable size.
//
// That is the default. A layout the player arranged (TouchLayoutEditor) is
// saved per screen shape and adapted to the screen it is shown on
// (TouchArrangement); a screen shape with none of its own takes the one of
// the nearest shape that has one. The left-handed option mirrors the
// default and swaps the joystick's and the look pad's halves.
//
// Sits on the node whose children are the buttons (named Fire, Jump, Zoom,
// Weapon, Crouch, Sprint, each with a "Label" text child); the joystick is
// the input system's touch controls.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "flow/TouchArrangement.h"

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
  // The same as an arrangement; left-handed, the mirror image of the layout
  // computed against the mirrored read-outs, so it keeps clear of them too.
  TouchArrangement DefaultArrangement(engine::Vec2 screen, const std::vector<NamedRect>& readOuts,
                                      bool leftHanded) const;
  TouchSizeLimits Limits(engine::Vec2 screen) const;

  // Something the controls must keep clear of moved (the HUD's scale):
  // every layout lays itself out again on its next frame.
  static void RequestRelayout() { ++generation_; }

  // What is shown now, and what it must keep clear of.
  void Relayout();
  const TouchArrangement& arrangement() const { return current_; }
  const TouchArrangement& defaults() const { return defaults_; }
  const std::vector<NamedRect>& readOuts() const { return readOuts_; }
  std::string_view bucket() const;

  // Each returns empty when done, otherwise what the control would run
  // into; a refused change leaves the layout as it was.
  std::string Place(std::string_view name, const engine::UIRect& rect);
  std::string SetOpacity(std::string_view name, float opacity);
  // Shows a control at a rectangle not yet placed (a drag), red when the
  // placement would be refused; Show() puts everything back as placed.
  void Preview(std::string_view name, const engine::UIRect& rect, bool refused);
  void Show();

  void SetLeftHanded(bool leftHanded);
  // Writes the layout for this screen's shape.
  void Save();
  // Back to the default layout, and forgets every saved one.
  void Reset();
  // Shows the saved layout again, dropping unsaved changes.
  void Revert();

 private:
  std::vector<NamedRect> CollectReadOuts(engine::Vec2 screen) const;
  void ApplyControl(const TouchArrangement::Control& c, bool refused);
  void ApplyStick(const TouchArrangement::Control& c);

  engine::Vec2 laidOutFor_{0};
  int laidOutGeneration_ = -1;
  TouchArrangement current_, defaults_;
  std::vector<NamedRect> readOuts_;
  std::map<std::string, engine::Color, std::less<>> authoredColors_;  // each face before opacity
  static inline int generation_ = 0;
};
