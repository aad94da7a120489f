/*
 * Keeps overlays sorted by layer, draws them upwards between the scene's canvases and offers
 * pointers downwards. A pointer that an overlay accepts is noted in held_, and its moves and
 * release go straight to that overlay; other pointers go to the scene's UIEvents. Overlays are not
 * owned, so one must be removed before it is destroyed.
 */
#include "engine/render/OverlayStack.h"

#include <algorithm>

#include "engine/render/UIRenderer.h"
#include "engine/ui/UIEvents.h"

namespace engine {

void OverlayStack::Add(Overlay* overlay, int layer) {
  if (!overlay) return;
  Remove(overlay);
  // Finds the place after equal layers: adding layer 10 to 0, 10, 20 inserts between 10 and 20.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), layer,
                             [](int l, const Entry& e) { return l < e.layer; });
  entries_.insert(at, {overlay, layer});
}

void OverlayStack::Remove(Overlay* overlay) {
  std::erase_if(entries_, [&](const Entry& e) { return e.overlay == overlay; });
  std::erase_if(held_, [&](const Held& h) { return h.overlay == overlay; });
}

void OverlayStack::Draw(UIRenderer& ui, const Scene* scene, Vec2 screen, Batch2D& out) {
  if (scene) {
    ui.AddFades(*scene, false, screen, out);
    ui.BeginCanvases(*scene, screen);
  }
  bool fadesDrawn = false;
  // Draws the over-UI fades at most once, after the canvases they must cover. With overlays at 10
  // and 1000, the first call returns and the second draws the fades beneath the overlay at 1000.
  auto fadesUpTo = [&](int layer) {
    if (fadesDrawn || !scene || layer < DrawLayer::kFadesOverUI) return;
    ui.AddCanvasesUpTo(DrawLayer::kFadesOverUI, out);
    ui.AddFades(*scene, true, screen, out);
    fadesDrawn = true;
  };
  for (const Entry& e : entries_) {
    fadesUpTo(e.layer);
    if (scene) ui.AddCanvasesUpTo(e.layer, out);
    e.overlay->Draw(ui, screen, out);
  }
  // Covers the case where no overlay reached the fades' layer.
  fadesUpTo(DrawLayer::kFadesOverUI);
  if (scene) ui.AddCanvasesUpTo(INT_MAX, out);
}

OverlayStack::Held* OverlayStack::Find(int64_t pointer) {
  for (Held& h : held_)
    if (h.pointer == pointer) return &h;
  return nullptr;
}

bool OverlayStack::PointerDown(UIEvents& events, Scene* scene, int64_t pointer, Vec2 pos) {
  // Drops a hold left by an earlier press with this id whose release never came.
  std::erase_if(held_, [&](const Held& h) { return h.pointer == pointer; });
  const int widgetOrder = scene ? events.HitOrder(*scene, pos) : INT_MIN;
  const Vec2 screen = events.screenSize();
  // Top-most first: overlays above the widget at that point, then the widget.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    // An overlay level with the widget is still asked first, since it draws after that canvas.
    if (it->layer < widgetOrder) break;
    if (it->overlay->PointerDown(pointer, pos, screen)) {
      held_.push_back({pointer, it->overlay});
      return true;
    }
  }
  return scene && events.PointerDown(*scene, pointer, pos);
}

bool OverlayStack::PointerMove(UIEvents& events, Scene* scene, int64_t pointer, Vec2 pos) {
  if (Held* h = Find(pointer)) {
    h->overlay->PointerMove(pointer, pos, events.screenSize());
    return true;
  }
  return scene && events.PointerMove(*scene, pointer, pos);
}

bool OverlayStack::PointerUp(UIEvents& events, Scene* scene, int64_t pointer, Vec2 pos) {
  if (Held* h = Find(pointer)) {
    // Copied out because erasing from held_ invalidates h.
    Overlay* o = h->overlay;
    std::erase_if(held_, [&](const Held& x) { return x.pointer == pointer; });
    o->PointerUp(pointer, pos, events.screenSize());
    return true;
  }
  return scene && events.PointerUp(*scene, pointer, pos);
}

}  // namespace engine
