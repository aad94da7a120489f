#pragma once
// Something the renderer draws over the scene that is not a scene widget:
// the on-screen touch controls, the ad network's views, the console. Each
// draws itself into the frame's 2D batch at its layer, so the renderer needs
// to know nothing about the module it comes from.
//
// Layers share one scale with the canvases' sortingOrder: an overlay at
// layer L draws after every canvas whose sortingOrder is at most L and
// before the canvases above it. Pointers go the other way: the top-most of
// the overlays and canvases at a point gets the first say.
//
//   class Stick : public engine::Overlay {
//     void Draw(engine::UIRenderer& ui, engine::Vec2 screen, engine::Batch2D& out) override {...}
//   };
//   device.AddOverlay(&stick, engine::DrawLayer::kTouchControls);
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Batch2D;
class UIRenderer;

namespace DrawLayer {
constexpr int kHud = 0;             // the mission's read-outs; the player's crosshair sits a little above
constexpr int kTouchControls = 10;  // joystick, over the read-outs
constexpr int kBanner = 15;         // the ad strip: over play, under a panel's dimming
constexpr int kPanels = 20;         // pause and result panels cover everything of play
constexpr int kFadesOverUI = 100;   // screen fades marked overUI
constexpr int kFullScreenAd = 1000; // interstitials and rewarded videos cover the game
constexpr int kConsole = 2000;      // the developer console is above all
}  // namespace DrawLayer

class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) = 0;
  // A pointer (mouse or finger) in window pixels. Returning true from
  // PointerDown takes that pointer: its moves and its up come here too and
  // nothing below sees it.
  virtual bool PointerDown(int64_t pointer, Vec2 pos, Vec2 screen) { return false; }
  virtual void PointerMove(int64_t pointer, Vec2 pos, Vec2 screen) {}
  virtual void PointerUp(int64_t pointer, Vec2 pos, Vec2 screen) {}
};

}  // namespace engine
