#pragma once
// Where the on-screen controls are, in window pixels: the joystick's ring
// ("Stick") and each button, with its opacity. The same record is the
// default layout, the one the player edits and the one saved per screen
// shape, so the rules a placement must keep live here once:
// a control stays on the screen and clear of the read-outs and of the other
// controls (a button with the label strip under it), and its size stays
// within what a finger can use on that screen.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

struct NamedRect {
  std::string name;
  engine::UIRect rect;
};

// Sides in pixels a control may take on a screen of a given height.
struct TouchSizeLimits {
  float minButton = 64, maxButton = 220;
  float minStick = 115, maxStick = 400;  // the ring's diameter

  static TouchSizeLimits For(float screenHeight, float minButtonPixels, float maxButtonPixels);
};

struct TouchArrangement {
  static constexpr std::string_view kStick = "Stick";
  static constexpr float kMinOpacity = 0.2f;

  struct Control {
    std::string name;
    engine::UIRect rect;  // the button (or the ring), without its label
    float opacity = 1;
  };

  engine::Vec2 screen{0};
  float labelHeight = 0;  // the label strip under every button
  bool leftHanded = false;
  std::vector<Control> controls;

  Control* Find(std::string_view name);
  const Control* Find(std::string_view name) const;
  // What a control takes of the screen: the button and its label strip.
  engine::UIRect Footprint(const Control& c) const;
  // Empty when the control at `index` keeps the rules; otherwise what it
  // runs into: "the screen's edge", a read-out's or another control's name.
  std::string Conflict(size_t index, const std::vector<NamedRect>& readOuts) const;
  // Every conflict, "Fire/Health" pairs joined by commas; "none" when clean.
  std::string Conflicts(const std::vector<NamedRect>& readOuts) const;

  // Left and right swapped, on the same screen.
  TouchArrangement Mirrored() const;

  // "1280x720 L0 Stick:40,440,230,230,1 Fire:...": whole pixels, opacity
  // in hundredths. Parse names what is wrong with a damaged text.
  std::string Serialize() const;
  static std::optional<TouchArrangement> Parse(std::string_view text, std::string* error);
};

// The saved layout moved onto another screen: each control keeps its
// distance from the nearer corner and its size, both in proportion to the
// screen height and within the finger limits. A control that would then
// leave the screen or cover something goes up above it, else to its place
// in `defaults`; if even that collides, the whole default layout is used.
// Controls the saved text does not know keep their default place.
TouchArrangement AdaptArrangement(const TouchArrangement& saved, const TouchArrangement& defaults,
                                  const std::vector<NamedRect>& readOuts, const TouchSizeLimits& limits);

// The bucket ("16x9", "5x3"...) whose ratio is nearest the screen's.
std::string_view AspectBucketFor(engine::Vec2 screen);
