#pragma once
// The red flash over the screen when the player is hit: the overlay takes
// the colour at once and fades out over fadeLength.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
}

class PainFade : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(PainFade)
 public:
  engine::Ref<engine::Image> painImage;

  void Reflect(engine::FieldVisitor& v) override;
  // A new hit restarts the flash from its peak.
  void FadeIn(const engine::Color& color, float fadeLength);

 private:
  engine::Sequence Flash(engine::Color color, float fadeLength);
  engine::SequenceHandle running_;
};
