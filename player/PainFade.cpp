#include "player/PainFade.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/ui/Image.h"

LONGSHOT_COMPONENT(PainFade);

void PainFade::Reflect(engine::FieldVisitor& v) { v.Field("painImage", painImage); }

void PainFade::FadeIn(const engine::Color& color, float fadeLength) {
  if (running_) StopSequence(running_);
  running_ = StartSequence(Flash(color, fadeLength));
}

engine::Sequence PainFade::Flash(engine::Color color, float fadeLength) {
  const float peak = std::clamp(color.a, 0.0f, 1.0f);
  color.a = 0;
  if (painImage) painImage->color = color;
  // The flash lingers past its visible end (to 3x) so back-to-back hits
  // within that window restart rather than stack.
  for (float t = 0; t < 3 * fadeLength;) {
    co_await engine::NextFrame();
    t += engine::Time().deltaTime * 1.15f;
    color.a = std::max(0.0f, peak * (1 - t / fadeLength));
    if (painImage) painImage->color = color;
  }
  running_ = {};
}
