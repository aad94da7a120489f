#pragma once
// Keyboard and game-pad navigation of the panels. Once a frame, before the
// scene updates, it looks for the top-most active FocusScope and moves a
// focus among that scope's usable buttons and sliders:
//   "UI Up/Down/Left/Right" (arrows, d-pad) move to the nearest widget in
//     that direction; on a slider Left/Right change its value instead;
//   "UI Next" (Tab) walks them in drawing order;
//   "UI Submit" (Enter, pad A) clicks the focused button;
//   "UI Cancel" (Escape, pad B) clicks the scope's cancel button, or closes
//     a full-screen ad once it offers its close button.
// A suspended scope keeps its focus and ignores these keys.
// A panel that opens another over or instead of itself gets its focus back
// on the widget it had (the button that opened the other) when the player
// comes back to it; a panel opened anew starts on its first widget. When
// the focused widget goes away (hidden, disabled), the nearest one on screen
// takes the focus.
// The focused widget carries a ring: a node with a frame picture moved under
// it, so it is drawn over the widget and laid out with it.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UILayout.h"

namespace engine {

class FocusScope;
class InputSystem;
class Node;
class Scene;

class FocusNavigator {
 public:
  static constexpr const char* kRingName = "FocusRing";
  static constexpr const char* kRingPicture = "Graphics/UI/FocusRing";
  static constexpr float kSliderStep = 0.05f;  // of the slider's range per press

  void SetScreenSize(Vec2 size) { screen_ = size; }
  // Whether the ring is drawn (keyboard and pads; not on touch screens).
  void SetRingVisible(bool visible) { ringVisible_ = visible; }

  void Update(Scene& scene, const InputSystem& input);

  Node* focused() const { return focused_.get(); }
  FocusScope* scope() const { return scope_.get(); }
  // Moves the focus to a widget of the current scope (tests, scripts).
  bool Focus(Node* node);

 private:
  enum class Direction { Up, Down, Left, Right };
  bool HandleAd(const InputSystem& input);
  void Collect(Scene& scene);
  void EnsureFocus();
  Node* Nearest(Vec2 at) const;
  void Move(Direction d);
  void Next();
  bool Submit();
  void Cancel();
  bool AdjustSlider(int sign);
  void PlaceRing(Scene& scene);
  const UIElement* Element(const Node* node) const;
  void TakeOver(FocusScope* top);

  // Panels left for another one, oldest first, with the widget each had.
  struct Left {
    Ref<FocusScope> scope;
    Ref<Node> focused;
  };
  static constexpr size_t kMaxLeft = 8;  // deeper chains forget their oldest panel

  Vec2 screen_{1280, 720};
  bool ringVisible_ = true;
  Ref<FocusScope> scope_;
  Ref<Node> focused_;
  Vec2 focusedAt_{0, 0};  // centre of the focused widget when last seen
  Ref<Node> ring_;
  std::vector<UIElement> elements_;
  std::vector<UIElement> focusables_;
  std::vector<Left> left_;
  Ref<Node> returnTo_;  // the widget to focus once the scope's widgets are known
};

}  // namespace engine
