#pragma once
// Draws the on-screen touch controls (the joystick and any named touch
// buttons) as a render overlay while the platform is a touch one; the
// fingers reach them through the input system, not through here.
//
//   engine::TouchOverlay overlay(input.touch());
//   device.AddOverlay(&overlay, engine::DrawLayer::kTouchControls);
#include <vector>

#include "engine/render/Overlay.h"
#include "engine/render/UIRenderer.h"

namespace engine {

class TouchControls;

class TouchOverlay : public Overlay {
 public:
  explicit TouchOverlay(const TouchControls& touch) : touch_(touch) {}
  void Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) override;

 private:
  const TouchControls& touch_;
  std::vector<UIRenderer::TextBlock> labels_;
};

}  // namespace engine
