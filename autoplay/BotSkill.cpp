#include "autoplay/BotSkill.h"

#include <algorithm>

namespace {
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

BotSkill BotSkill::FromLevel(float level) {
  BotSkill s;
  s.level = std::clamp(level, 0.0f, 1.0f);
  const float t = s.level;
  // A slow newcomer at 0, a quick and steady hand at 1; human reaction
  // times run from about half a second down to a fifth.
  s.reactionTime = Lerp(0.6f, 0.18f, t);
  s.aimErrorDeg = Lerp(3.0f, 0.25f, t);
  s.turnRateDeg = Lerp(150, 540, t);
  s.settleTime = Lerp(0.8f, 0.2f, t);
  s.aimsForHead = t >= 0.5f;
  return s;
}
