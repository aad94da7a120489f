#pragma once
// The colours of the read-outs that tell the player about health and hits.
// The safe palette keeps them apart for the common kinds of colour
// blindness: blue and orange instead of green and red, and kill and
// headshot markers that differ in lightness as well as hue.
#include "engine/core/Math.h"

struct HudPalette {
  engine::Color healthFill;
  engine::Color crosshair;  // alpha is left to the crosshair's own fading
  engine::Color hitMarker, killMarker, headshotMarker;
  engine::Color damage;     // the flash over the screen when hit

  static const HudPalette& Standard();
  static const HudPalette& Safe();
};
