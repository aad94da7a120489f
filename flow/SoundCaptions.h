#pragma once
// Captions of the sounds that matter for play, for players who cannot hear
// them: a soldier's gunfire, footsteps close by, explosions and a soldier's
// alert call, each with where it came from seen from the view ("Gunfire,
// left"). A line stays showSeconds of game time (so it waits while the game
// is paused); the same caption again restarts its line instead of adding
// another. At most maxLines show, the newest last.
//
// Sits on a Text of the HUD, enabled only while the player has captions on
// (AccessibilityHud). The view is the scene's AudioListener.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Text;
struct SoundCue;
}  // namespace engine

class SoundCaptions : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(SoundCaptions)
 public:
  float showSeconds = 3;
  float footstepRange = 12;  // metres; farther steps are not "nearby"
  int maxLines = 3;

  void Reflect(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // What a sound is called in a caption; empty for sounds without one.
  static std::string_view Caption(std::string_view clip);
  // "ahead", "left", "right" or "behind" of a view at `eye` looking along
  // `forward` (on the ground plane).
  static std::string_view Direction(engine::Vec3 eye, engine::Vec3 forward, engine::Vec3 source);

  void Hear(const engine::SoundCue& cue);
  // The lines shown now, oldest first.
  std::vector<std::string> Lines() const;

 private:
  struct Line {
    std::string text;
    double until = 0;
  };
  engine::Node* View();
  void Show();

  std::vector<Line> lines_;
  engine::Ref<engine::Node> view_;
  engine::Ref<engine::Text> text_;
  int listenerId_ = 0;
  bool changed_ = false;
};
