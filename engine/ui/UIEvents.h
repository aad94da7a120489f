#pragma once
// The click dispatcher. Pointer (mouse or finger) events in window pixels,
// origin top-left, go to the widget drawn on top at that point, as a player
// expects: the top-most raycast target (an Image with raycastTarget, a
// button or slider) catches the pointer, so a modal panel's background
// shields the buttons behind it. The pointer then belongs to the nearest
// button or slider at or above that widget: a button is pressed on down and
// released on up (a click when the pointer is still over it), a slider
// follows the pointer until it lifts. A non-interactable button swallows the
// pointer and does nothing.
//
// An ad on screen comes first: a full-screen ad takes every pointer, and
// its close button (when offered) calls the network's Close(). The banner
// takes the pointers that land on it.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UILayout.h"

namespace engine {

class AdNetwork;
class Scene;

class UIEvents {
 public:
  void SetScreenSize(Vec2 size) { screen_ = size; }
  Vec2 screenSize() const { return screen_; }
  // Null: the engine's AdNetwork service, if one is set.
  void SetAdNetwork(AdNetwork* ads) { ads_ = ads; }

  // Each returns true when the UI (or an ad) took the pointer, so the app
  // can keep it from the on-screen controls and the game.
  bool PointerDown(Scene& scene, int64_t pointer, Vec2 pos);
  bool PointerMove(Scene& scene, int64_t pointer, Vec2 pos);
  bool PointerUp(Scene& scene, int64_t pointer, Vec2 pos);
  // Releases every held button without clicking (focus lost, scene change).
  void CancelAll();

  // The top-most widget catching pointers at pos, or null.
  Node* HitTest(const Scene& scene, Vec2 pos);
  // The button or slider owning that widget, if any.
  Button* ButtonAt(const Scene& scene, Vec2 pos);

 private:
  enum class Owner { Ad, Widget, Button, Slider };
  struct Held {
    int64_t pointer;
    Owner owner;
    Ref<Button> button;
    Ref<Slider> slider;
  };
  AdNetwork* Ads() const;
  const UIElement* HitElement(const Scene& scene, Vec2 pos);
  Held* Find(int64_t pointer);
  void Forget(int64_t pointer);

  Vec2 screen_{1280, 720};
  AdNetwork* ads_ = nullptr;
  std::vector<Held> held_;
  std::vector<UIElement> elements_;  // reused between calls
};

}  // namespace engine
