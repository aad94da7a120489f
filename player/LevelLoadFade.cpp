#include "player/LevelLoadFade.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"

LONGSHOT_COMPONENT(LevelLoadFade);

namespace {
// The screen-fade overlay's layer: world recentring leaves it where it is.
constexpr int kFadeLayer = 14;
}  // namespace

void LevelLoadFade::Reflect(engine::FieldVisitor& v) {
  v.Field("fadeObj", fadeObj);
  v.Field("fadeImage", fadeImage);
}

void LevelLoadFade::Awake() { sceneStartTime_ = engine::Time().time; }

void LevelLoadFade::FadeAndLoadLevel(const engine::Color& color, float fadeLength, bool fadeIn) {
  engine::Node* overlay = fadeObj ? fadeObj.get() : &node();
  overlay->layer = kFadeLayer;
  if (fadeImage) fadeImage->color = color;
  overlay->SetActive(true);
  // The overlay may be this component's own node, which was inactive until
  // now; sequences start only once it is active.
  if (fadeIn) StartSequence(FadeIn(color, fadeLength));
  else StartSequence(FadeOut(color, fadeLength));
}

void LevelLoadFade::SetAlpha(engine::Color& color, float alpha) {
  color.a = std::clamp(alpha, 0.0f, 1.0f);
  if (fadeImage) fadeImage->color = color;
}

engine::Sequence LevelLoadFade::FadeIn(engine::Color color, float fadeLength) {
  SetAlpha(color, 1);
  // Hold the cover until the scene has settled (first frames hitch).
  while (engine::Time().time - sceneStartTime_ < 0.8) co_await engine::NextFrame();
  for (float t = 0; t < fadeLength;) {
    co_await engine::NextFrame();
    t += engine::Time().deltaTime;
    SetAlpha(color, 1 - t / fadeLength);
  }
  SetAlpha(color, 0);
  (fadeObj ? fadeObj.get() : &node())->SetActive(false);
}

engine::Sequence LevelLoadFade::FadeOut(engine::Color color, float fadeLength) {
  SetAlpha(color, 0);
  for (float t = 0; t < fadeLength;) {
    co_await engine::NextFrame();
    t += engine::Time().deltaTime;
    SetAlpha(color, t / fadeLength);
  }
  SetAlpha(color, 1);
  co_await engine::Wait(1);
  (fadeObj ? fadeObj.get() : &node())->SetActive(false);
}
