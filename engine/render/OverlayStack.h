#pragma once
// The overlays of a render device in layer order, drawn between the scene's
// canvases by their sortingOrder, and the pointer routing that goes with it:
// a pointer goes to whatever is drawn on top where it lands, an overlay or a
// canvas widget, and stays with it until it lifts.
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Overlay.h"

namespace engine {

class Batch2D;
class Scene;
class UIEvents;
class UIRenderer;

class OverlayStack {
 public:
  // Adding an overlay again moves it to the new layer; equal layers draw in
  // the order they were added.
  void Add(Overlay* overlay, int layer);
  void Remove(Overlay* overlay);
  bool empty() const { return entries_.empty(); }

  // The scene's fades under the UI, its canvases and these overlays
  // interleaved, the fades over the UI at their layer. Null scene: overlays only.
  void Draw(UIRenderer& ui, const Scene* scene, Vec2 screen, Batch2D& out);

  // Each returns true when an overlay or a widget took the pointer.
  bool PointerDown(UIEvents& events, Scene* scene, int64_t pointer, Vec2 pos);
  bool PointerMove(UIEvents& events, Scene* scene, int64_t pointer, Vec2 pos);
  bool PointerUp(UIEvents& events, Scene* scene, int64_t pointer, Vec2 pos);

 private:
  struct Entry {
    Overlay* overlay;
    int layer;
  };
  struct Held {
    int64_t pointer;
    Overlay* overlay;
  };
  Held* Find(int64_t pointer);
  std::vector<Entry> entries_;  // sorted by layer
  std::vector<Held> held_;
};

}  // namespace engine
