#pragma once
// Full-screen fades of the player's HUD: in from a colour when a mission
// starts, out to black when the player dies. No level is loaded here; the
// name stays for the scenes that bind it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

class LevelLoadFade : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(LevelLoadFade)
 public:
  engine::Ref<engine::Node> fadeObj;
  engine::Ref<engine::Image> fadeImage;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void FadeAndLoadLevel(const engine::Color& color, float fadeLength, bool fadeIn);

 private:
  engine::Sequence FadeIn(engine::Color color, float fadeLength);
  engine::Sequence FadeOut(engine::Color color, float fadeLength);
  void SetAlpha(engine::Color& color, float alpha);
  double sceneStartTime_ = 0;
};
