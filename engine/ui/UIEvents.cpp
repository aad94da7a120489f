/*
 * Routes pointers to widgets and remembers in held_ who owns each one between down and up. Every
 * hit test lays the scene out afresh into elements_ and scans it from the back, so the last
 * element that catches the pointer wins. PointerDown creates the entry; PointerMove and PointerUp
 * return false for a pointer without one.
 */
#include "engine/ui/UIEvents.h"

#include <algorithm>
#include <climits>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
bool CatchesPointer(const UIElement& e) {
  return (e.image && e.image->raycastTarget) || (e.text && e.text->raycastTarget) || e.button || e.slider;
}
}  // namespace

UIEvents::Held* UIEvents::Find(int64_t pointer) {
  for (auto& h : held_)
    if (h.pointer == pointer) return &h;
  return nullptr;
}

void UIEvents::Forget(int64_t pointer) {
  std::erase_if(held_, [&](const Held& h) { return h.pointer == pointer; });
}

// The result points into elements_, so it is good only until the next layout refills that list.
const UIElement* UIEvents::HitElement(const Scene& scene, Vec2 pos) {
  elements_.clear();
  UILayout::LayoutScene(scene, screen_, elements_);
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
    if (CatchesPointer(*it) && it->rect.Contains(pos)) return &*it;
  return nullptr;
}

Node* UIEvents::HitTest(const Scene& scene, Vec2 pos) {
  const UIElement* e = HitElement(scene, pos);
  return e ? e->node : nullptr;
}

int UIEvents::HitOrder(const Scene& scene, Vec2 pos) {
  const UIElement* e = HitElement(scene, pos);
  return e ? e->order : INT_MIN;
}

Button* UIEvents::ButtonAt(const Scene& scene, Vec2 pos) {
  Node* n = HitTest(scene, pos);
  for (; n; n = n->parent()) {
    if (auto* b = n->GetComponent<Button>(); b && b->enabled()) return b;
    // An enabled slider met first owns the pointer, so a button further up must not be reported;
    // PointerDown walks up by the same rule.
    if (auto* s = n->GetComponent<Slider>(); s && s->enabled()) return nullptr;
  }
  return nullptr;
}

bool UIEvents::PointerDown(Scene& scene, int64_t pointer, Vec2 pos) {
  // Clears a leftover entry when a down arrives without an up before it, so a pointer has at most
  // one.
  Forget(pointer);
  Node* hit = HitTest(scene, pos);
  if (!hit) return false;
  // Starts as a plain widget: a bare panel or a button that refuses the press still holds the
  // pointer and keeps its later events from the game.
  Held h{pointer, Owner::Widget, {}, {}};
  for (Node* n = hit; n; n = n->parent()) {
    if (auto* b = n->GetComponent<Button>(); b && b->enabled()) {
      if (b->Press()) {
        h.owner = Owner::Button;
        h.button = b;
      }
      break;
    }
    if (auto* s = n->GetComponent<Slider>(); s && s->enabled()) {
      if (s->interactable) {
        h.owner = Owner::Slider;
        h.slider = s;
        s->DragTo(pos);
      }
      break;
    }
  }
  held_.push_back(h);
  return true;
}

bool UIEvents::PointerMove(Scene& scene, int64_t pointer, Vec2 pos) {
  Held* h = Find(pointer);
  if (!h) return false;
  if (h->owner == Owner::Slider)
    if (Slider* s = h->slider.get()) {
      // The track may have moved since the drag began.
      elements_.clear();
      UILayout::LayoutScene(scene, screen_, elements_);
      s->DragTo(pos);
    }
  return true;
}

bool UIEvents::PointerUp(Scene& scene, int64_t pointer, Vec2 pos) {
  Held* found = Find(pointer);
  if (!found) return false;
  // Copied because Forget erases the entry that found points to.
  const Held h = *found;
  Forget(pointer);
  if (h.owner == Owner::Button)
    if (Button* b = h.button.get()) b->Release(ButtonAt(scene, pos) == b);
  return true;
}

void UIEvents::CancelAll() {
  // The list is emptied before any Release, so the loop runs over a local copy that calls back
  // into this object cannot change.
  const std::vector<Held> held = std::move(held_);
  held_.clear();
  for (const auto& h : held)
    if (Button* b = h.button.get()) b->Release(false);
}

}  // namespace engine
