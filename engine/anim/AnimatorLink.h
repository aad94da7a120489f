#pragma once
// Gameplay's hold on a node's Animator: a weapon's or the camera's
// controller as the game code fires it. Found once; when the node has no
// animator, or its controller file is missing or broken, one line names the
// node and the field and every later request is a quiet no-op, so the
// weapon or the view carries on without its animation.
//
// Fire sets a trigger and clears the ones still waiting from earlier
// requests: a request that found no transition in the state it arrived in
// must not play much later, out of its moment.
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

class AnimatorLink {
 public:
  // `owner` and `field` name where the animation was expected, for the log
  // line ("/Player Root/.../SMG: Animator.controller").
  bool Bind(Node* node, std::string_view owner, std::string_view field);
  void Reset() { animator_.Reset(nullptr); }

  // Trigger `name`; with `speed` >= 0 the animator plays at that speed.
  void Fire(std::string_view name, float speed = -1);
  // Trigger `name` beside the ones waiting (a follow-up: "Ready" after the
  // raise that is still to play).
  void Add(std::string_view name);

  // Fraction of the current state played (looping states count passes);
  // 1 without an animation, so "the clip is far enough" tests pass.
  float stateFraction() const;
  const std::string& state() const;
  Animator* get() const;
  explicit operator bool() const { return get() != nullptr; }

 private:
  Ref<Animator> animator_;
};

}  // namespace engine
