/*
 * Gives gameplay code a hold on a node's Animator and forwards trigger requests to it. Bind fills
 * the one shared reference or leaves it empty, with a warning when a node was given. The other
 * methods look it up through get() on each call, so without an animator they do nothing or return
 * a neutral value.
 */
#include "engine/anim/AnimatorLink.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {
// Outlives every call, because state() returns a reference to it.
const std::string kNoState;
}

bool AnimatorLink::Bind(Node* node, std::string_view owner, std::string_view field) {
  // Dropped first, so a failed rebind does not keep the previous animator.
  animator_.Reset(nullptr);
  if (!node) return false;
  auto* a = node->GetComponent<Animator>();
  const std::string where = "<color=red>" + std::string(owner) + ":</color> " + node->Path() + ": ";
  if (!a) {
    Log::Warning(where + std::string(field) + " finds no Animator on the node; it works without animation");
    return false;
  }
  if (a->controller.empty() || !a->LoadedController()) {
    // A named file that failed to load has been reported by the library.
    Log::Warning(where + "Animator.controller " +
                 (a->controller.empty() ? std::string("is empty") : "\"" + a->controller + "\" did not load") +
                 "; it works without animation");
    return false;
  }
  animator_ = a;
  return true;
}

Animator* AnimatorLink::get() const { return animator_.get(); }

void AnimatorLink::Fire(std::string_view name, float speed) {
  Animator* a = get();
  if (!a) return;
  // A negative speed leaves the animator's current speed alone.
  if (speed >= 0) a->speed = speed;
  a->ResetTriggers(name);
  a->SetTrigger(name);
}

void AnimatorLink::Add(std::string_view name) {
  if (Animator* a = get()) a->SetTrigger(name);
}

float AnimatorLink::stateFraction() const {
  const Animator* a = get();
  return a ? a->normalizedTime() : 1.0f;
}

const std::string& AnimatorLink::state() const {
  const Animator* a = get();
  return a ? a->currentName() : kNoState;
}

}  // namespace engine
