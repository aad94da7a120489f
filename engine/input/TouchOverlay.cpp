/*
 * Draws the stick and then the active buttons with their labels from the views that TouchControls
 * keeps, and draws nothing on platforms without touch. It changes no control state; pressed or
 * held parts are only drawn more opaque.
 */
#include "engine/input/TouchOverlay.h"

#include <algorithm>

#include "engine/input/Platform.h"
#include "engine/input/TouchControls.h"
#include "engine/render/Batch2D.h"

namespace engine {

void TouchOverlay::Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) {
  if (!IsTouchPlatform()) return;
  const auto& stick = touch_.stick();
  if (stick.radius > 0) {
    const float r = stick.radius;
    const float o = touch_.settings().opacity;
    const Color base{1, 1, 1, (stick.active ? 0.45f : 0.25f) * o};
    out.Quad(ui.GetPicture("Graphics/Touch/StickBase"), stick.base - Vec2(r), stick.base + Vec2(r), {0, 0}, {1, 1}, base);
    // Half the knob's side: a radius of 96 gives a base 192 pixels wide and a knob of 86.4.
    const float k = r * 0.45f;
    const Vec2 knob = stick.active ? stick.knob : stick.base;
    out.Quad(ui.GetPicture("Graphics/Touch/StickKnob"), knob - Vec2(k), knob + Vec2(k), {0, 0}, {1, 1},
             {1, 1, 1, (stick.active ? 0.8f : 0.4f) * o});
  }
  const Picture& button = ui.GetPicture("Graphics/Touch/Button");
  const auto& buttons = touch_.buttons();
  // One label per button index, inactive ones included, so labels_[i] stays paired with
  // buttons[i].
  labels_.resize(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto& b = buttons[i];
    if (!b.active) continue;
    const Vec2 p0{b.rect.x, b.rect.y}, p1{b.rect.x + b.rect.width, b.rect.y + b.rect.height};
    out.Quad(button, p0, p1, {0, 0}, {1, 1}, {1, 1, 1, b.pressed ? 0.75f : 0.4f});
    // The tighter side decides: 200 by 100 gives 30, while 100 by 100 gives 22.
    const float size = std::min(b.rect.height * 0.3f, b.rect.width * 0.22f);
    ui.AddText(labels_[i], b.name, {b.rect.x, b.rect.y, b.rect.width, b.rect.height},
               {size, TextAlign::MiddleCenter, false, 1, 1}, {1, 1, 1, b.pressed ? 1.0f : 0.8f}, true, out);
  }
}

}  // namespace engine
