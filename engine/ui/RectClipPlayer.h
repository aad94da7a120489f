#pragma once
// Named slide clips for a widget: each moves the node's anchoredPosition
// from one point to another over a duration, with an ease-out, in real time
// (menus slide even while the game clock is stopped). A clip switches its
// node on when it starts and may switch it off at its end, so a widget
// that has slid away takes no pointers, keys or drawing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct RectClip {
  std::string name;
  Vec2 from{0, 0};
  Vec2 to{0, 0};
  float duration = 0.35f;
  bool activeAtEnd = true;
  void Reflect(FieldVisitor& v);
};

class RectClipPlayer : public Component {
  LONGSHOT_COMPONENT_TYPE(RectClipPlayer)
 public:
  std::vector<RectClip> clips;

  void Reflect(FieldVisitor& v) override;
  void Update() override;

  // Starts the clip from its beginning; false (with a log line) for a name
  // the player does not have.
  bool Play(std::string_view clipName);
  // Jumps to the end of a clip at once.
  bool Finish(std::string_view clipName);
  bool playing() const { return current_ >= 0; }
  const std::string& lastPlayed() const { return lastPlayed_; }

 private:
  int Index(std::string_view clipName) const;
  void Apply(const RectClip& clip, float t);

  int current_ = -1;
  float elapsed_ = 0;
  std::string lastPlayed_;
};

}  // namespace engine
