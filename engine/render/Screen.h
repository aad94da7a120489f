#pragma once
// The size of what the game is drawn to, in pixels: the window's drawable
// area, the offscreen picture, or the configured size when nothing is drawn.
// Cameras take their aspect ratio from it, so viewport queries answer the
// same with or without a renderer.
#include "engine/core/Math.h"

namespace engine {

Vec2 ScreenSize();
void SetScreenSize(Vec2 size);

}  // namespace engine
