/*
 * Holds one shared size, 1280 by 720 until a call with both sides positive replaces it.
 */
#include "engine/render/Screen.h"

namespace engine {

namespace {
Vec2 gScreen{1280, 720};
}

Vec2 ScreenSize() { return gScreen; }
void SetScreenSize(Vec2 size) {
  if (size.x > 0 && size.y > 0) gScreen = size;
}

}  // namespace engine
