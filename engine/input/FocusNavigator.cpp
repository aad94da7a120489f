#include "engine/input/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ads/AdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {

bool Usable(const UIElement& e, Vec2 screen) {
  const bool widget = (e.button && e.button->enabled() && e.button->interactable) ||
                      (e.slider && e.slider->enabled() && e.slider->interactable);
  if (!widget || e.rect.width <= 0 || e.rect.height <= 0) return false;
  // Widgets slid off the screen (a level set on its way out) are not reachable.
  const Vec2 c = e.rect.Center();
  return c.x >= 0 && c.y >= 0 && c.x < screen.x && c.y < screen.y;
}

}  // namespace

const UIElement* FocusNavigator::Element(const Node* node) const {
  for (const auto& e : focusables_)
    if (e.node == node) return &e;
  return nullptr;
}

void FocusNavigator::Collect(Scene& scene) {
  elements_.clear();
  focusables_.clear();
  UILayout::LayoutScene(scene, screen_, elements_);
  FocusScope* top = nullptr;
  for (const auto& e : elements_)
    if (auto* s = e.node->GetComponent<FocusScope>(); s && s->isActiveAndEnabled()) top = s;
  if (top != scope_.get()) TakeOver(top);
  if (!top) return;
  for (const auto& e : elements_)
    if (e.node->IsDescendantOf(&top->node()) && Usable(e, screen_)) focusables_.push_back(e);
}

// Coming back to a panel left earlier pops every panel opened after it and
// returns to its widget; any other panel is a new one on top of the chain.
// Leaving every panel (back to play) is not opening one: the chain stays.
void FocusNavigator::TakeOver(FocusScope* top) {
  returnTo_.Reset();
  for (size_t i = left_.size(); i-- > 0;) {
    if (left_[i].scope.get() != top) continue;
    returnTo_ = left_[i].focused;
    left_.resize(i);
    break;
  }
  if (!returnTo_ && top && scope_ && focused_) {
    left_.push_back({scope_, focused_});
    if (left_.size() > kMaxLeft) left_.erase(left_.begin());
  }
  std::erase_if(left_, [](const Left& l) { return !l.scope; });
  scope_.Reset(top);
  focused_.Reset();
}

void FocusNavigator::EnsureFocus() {
  if (const UIElement* e = Element(focused_.get())) {
    focusedAt_ = e->rect.Center();
    return;
  }
  Node* gone = focused_.get();
  focused_.Reset();
  if (focusables_.empty()) return;
  Node* back = returnTo_.get();
  returnTo_.Reset();
  if (Element(back)) {
    focused_.Reset(back);
    return;
  }
  if (gone) {
    focused_.Reset(Nearest(focusedAt_));
    return;
  }
  Node* first = scope_ ? scope_->firstSelected.get() : nullptr;
  if (!Element(first)) {
    // The chosen first widget is disabled: the first usable one that is not
    // the way back, since a key press should not leave the panel at once.
    Node* cancel = scope_ ? scope_->cancelButton.get() : nullptr;
    first = focusables_.front().node;
    for (const auto& e : focusables_)
      if (e.node != cancel) {
        first = e.node;
        break;
      }
  }
  focused_.Reset(first);
}

// The focused widget went away under the focus (hidden or disabled by its
// own click): the nearest one on screen takes it instead of the top of the
// panel. The way back counts only when nothing else is left, since a key
// press should not leave the panel at once.
Node* FocusNavigator::Nearest(Vec2 at) const {
  const Node* cancel = scope_ ? scope_->cancelButton.get() : nullptr;
  Node* best = focusables_.front().node;
  float bestDistance = std::numeric_limits<float>::max();
  for (const auto& e : focusables_) {
    if (e.node == cancel) continue;
    const Vec2 d = e.rect.Center() - at;
    const float distance = d.x * d.x + d.y * d.y;
    if (distance < bestDistance) bestDistance = distance, best = e.node;
  }
  return best;
}

bool FocusNavigator::Focus(Node* node) {
  if (!Element(node)) return false;
  focused_.Reset(node);
  return true;
}

void FocusNavigator::Move(Direction d) {
  const UIElement* from = Element(focused_.get());
  if (!from) return;
  const Vec2 origin = from->rect.Center();
  float best = std::numeric_limits<float>::max();
  Node* target = nullptr;
  for (const auto& e : focusables_) {
    if (e.node == from->node) continue;
    const Vec2 delta = e.rect.Center() - origin;
    float along = 0, across = 0;
    switch (d) {
      case Direction::Up: along = -delta.y, across = delta.x; break;
      case Direction::Down: along = delta.y, across = delta.x; break;
      case Direction::Left: along = -delta.x, across = delta.y; break;
      case Direction::Right: along = delta.x, across = delta.y; break;
    }
    if (along <= 1) continue;
    // Straight ahead beats a shorter jump to the side.
    const float score = along + 2.5f * std::abs(across);
    if (score < best) best = score, target = e.node;
  }
  if (target) focused_.Reset(target);
}

void FocusNavigator::Next() {
  if (focusables_.empty()) return;
  size_t i = 0;
  while (i < focusables_.size() && focusables_[i].node != focused_.get()) ++i;
  focused_.Reset(focusables_[(i + 1) % focusables_.size()].node);
}

bool FocusNavigator::AdjustSlider(int sign) {
  const UIElement* e = Element(focused_.get());
  if (!e || !e->slider) return false;
  Slider& s = *e->slider;
  s.SetValue(s.value + float(sign) * kSliderStep * (s.maxValue - s.minValue));
  return true;
}

bool FocusNavigator::Submit() {
  const UIElement* e = Element(focused_.get());
  return e && e->button && e->button->Click();
}

void FocusNavigator::Cancel() {
  Node* cancel = scope_ ? scope_->cancelButton.get() : nullptr;
  if (!cancel || !cancel->activeInHierarchy()) return;
  if (auto* b = cancel->GetComponent<Button>()) b->Click();
}

void FocusNavigator::PlaceRing(Scene& scene) {
  Node* target = ringVisible_ ? focused_.get() : nullptr;
  Node* ring = ring_.get();
  if (!target) {
    if (ring) ring->SetActive(false);
    return;
  }
  if (!ring || &ring->scene() != &scene) {
    ring = scene.CreateNode(kRingName, target);
    auto* rt = ring->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {14, 14};  // a little outside the widget on every side
    auto* image = ring->AddComponent<Image>();
    image->sprite = kRingPicture;
    image->raycastTarget = false;
    ring_.Reset(ring);
  }
  // Last child, so it is drawn over the widget's own graphics.
  if (ring->parent() == target && ring->siblingIndex() != target->childCount() - 1) ring->SetParent(nullptr, false);
  ring->SetParent(target, false);
  ring->SetActive(true);
}

// A full-screen ad covers the panels: the back input closes it once it may
// be closed, and no key reaches the panels beneath meanwhile.
bool FocusNavigator::HandleAd(const InputSystem& input) {
  Engine* engine = Engine::Current();
  AdNetwork* ads = engine ? engine->Service<AdNetwork>() : nullptr;
  if (!ads) return false;
  const AdViewState view = ads->ViewState();
  if (view.kind == AdViewState::Kind::None) return false;
  if (view.closable && input.GetButtonDown("UI Cancel")) ads->Close();
  return true;
}

void FocusNavigator::Update(Scene& scene, const InputSystem& input) {
  if (HandleAd(input)) {
    if (ring_) ring_->SetActive(false);
    return;
  }
  // A button of the panel clicked by the pointer (or a script) takes the
  // focus, before a panel it opened takes over and remembers it.
  // One its own click hid (the shop's Buy) does not: the focus stays where
  // it was, or where the panel's code put it. Only the button's own switch
  // counts; its panel being closed by the click is the opening case.
  if (Button* clicked = Button::TakeLastClicked(); clicked && scope_ && clicked->node().activeSelf()) {
    if (const UIElement* e = Element(&clicked->node())) {
      focused_.Reset(e->node);
      focusedAt_ = e->rect.Center();
    }
  }
  Collect(scene);
  EnsureFocus();
  if (scope_ && !scope_->suspended) {
    const bool left = input.GetButtonDown("UI Left"), right = input.GetButtonDown("UI Right");
    if (input.GetButtonDown("UI Up")) Move(Direction::Up);
    if (input.GetButtonDown("UI Down")) Move(Direction::Down);
    if (left && !AdjustSlider(-1)) Move(Direction::Left);
    if (right && !AdjustSlider(+1)) Move(Direction::Right);
    if (input.GetButtonDown("UI Next")) Next();
    if (input.GetButtonDown("UI Submit")) Submit();
    if (input.GetButtonDown("UI Cancel")) Cancel();
  }
  // A click may have switched panels: the ring follows on the next frame.
  PlaceRing(scene);
}

}  // namespace engine
