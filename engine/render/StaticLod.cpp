/*
 * Rescales distances to the reference view, picks a detail level from them and sheds triangles
 * from a list of candidates, keeping no state about renderers, so the caller passes last frame's
 * choice back in.
 */
#include "engine/render/StaticLod.h"

#include <algorithm>
#include <cmath>

namespace engine {

float StaticLod::EffectiveDistance(float distance, float projectionYScale) {
  static const float referenceScale = 1.0f / std::tan(kReferenceFov * 0.5f * 3.14159265f / 180.0f);
  if (!(projectionYScale > 0) || !std::isfinite(projectionYScale)) return distance;
  // With a projection scale four times the reference, 200 counts as 50.
  return distance * referenceScale / projectionYScale;
}

StaticDetail StaticLod::Pick(float distance, float reducedAt, float hiddenAt, bool hasReduced, StaticDetail last) {
  // Past a threshold it was already beyond, a renderer stays until it comes
  // back inside the band's near edge; otherwise it must pass the far edge.
  const auto beyond = [distance](float threshold, bool wasBeyond) {
    // At a threshold of 100, a renderer switches out past 108 and returns at 92.
    return threshold > 0 && distance > threshold * (wasBeyond ? 1 - kBand : 1 + kBand);
  };
  if (beyond(hiddenAt, last == StaticDetail::Hidden)) return StaticDetail::Hidden;
  // Hidden also counts as beyond this threshold, so a renderer coming back into view uses the near
  // edge here.
  if (hasReduced && beyond(reducedAt, last != StaticDetail::Full)) return StaticDetail::Reduced;
  return StaticDetail::Full;
}

size_t StaticLod::Drop(std::vector<Candidate>& candidates, size_t excess, std::vector<uint32_t>& dropped) {
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.distance != b.distance) return a.distance > b.distance;
    if (a.triangles != b.triangles) return a.triangles > b.triangles;
    return a.index < b.index;
  });
  size_t removed = 0;
  for (const Candidate& c : candidates) {
    // Whole renderers go, so the total can overshoot: an excess of 100 met by 80 and then 50
    // returns 130.
    if (removed >= excess) break;
    dropped.push_back(c.index);
    removed += c.triangles;
  }
  return removed;
}

}  // namespace engine
