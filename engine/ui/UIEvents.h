#pragma once
// The click dispatcher. Pointer (mouse or finger) events in window pixels,
// origin top-left, go to the widget drawn on top at that point, as a player
// expects: the top-most raycast target (an Image with raycastTarget, a
// button or slider) catches the pointer, so a modal panel's background
// shields the buttons behind it. The pointer then belongs to the nearest
// button or slider at or above that widget: a button is pressed on down and
// released on up (a click when the pointer is still over it), a slider
// follows the pointer until it lifts. A non-interactable button swallows the
// pointer and does nothing. What is drawn over the widgets (the render
// device's overlays: ads, on-screen controls) gets the pointer before this.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UILayout.h"

namespace engine {

class Scene;

class UIEvents {
 public:
  void SetScreenSize(Vec2 size) { screen_ = size; }
  Vec2 screenSize() const { return screen_; }
  // Each returns true when the UI took the pointer, so the app can keep it
  // from the on-screen controls and the game.
  bool PointerDown(Scene& scene, int64_t pointer, Vec2 pos);
  bool PointerMove(Scene& scene, int64_t pointer, Vec2 pos);
  bool PointerUp(Scene& scene, int64_t pointer, Vec2 pos);
  // Releases every held button without clicking (focus lost, scene change).
  void CancelAll();

  // The top-most widget catching pointers at pos, or null.
  Node* HitTest(const Scene& scene, Vec2 pos);
  // The button or slider owning that widget, if any.
  Button* ButtonAt(const Scene& scene, Vec2 pos);
  // The sortingOrder of the canvas of that widget; INT_MIN where none is.
  int HitOrder(const Scene& scene, Vec2 pos);

 private:
  enum class Owner { Widget, Button, Slider };
  struct Held {
    int64_t pointer;
    Owner owner;
    Ref<Button> button;
    Ref<Slider> slider;
  };
  const UIElement* HitElement(const Scene& scene, Vec2 pos);
  Held* Find(int64_t pointer);
  void Forget(int64_t pointer);

  Vec2 screen_{1280, 720};
  std::vector<Held> held_;
  std::vector<UIElement> elements_;  // reused between calls
};

}  // namespace engine
