#pragma once
// How much of a static mesh renderer a camera draws: its full mesh, its
// lower-detail mesh, or nothing at all. Distances are judged as a camera of
// the reference field of view would see them, so a narrow view (the scoped
// rifle) brings detail back as it magnifies what is far. A band either side
// of each threshold keeps the choice from flickering while the player stands
// on it: a renderer switches only once it is clearly past.
//
// The frame's triangle budget then drops whole renderers that carry a draw
// distance (small detail), farthest first, until the frame fits; what has no
// draw distance (the ground, the buildings' shells, soldiers, the gun in hand)
// is never a candidate, and neither is detail within kBudgetReach of its draw
// distance: a frame too full of soldiers to fit keeps the shrub beside the
// player rather than stripping everything to save a few triangles.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

enum class StaticDetail : uint8_t { Full = 0, Reduced = 1, Hidden = 2 };

class StaticLod {
 public:
  // The vertical field of view the content's distances are written for: the
  // player's camera unzoomed.
  static constexpr float kReferenceFov = 65;
  // The share of a threshold a renderer must pass beyond it before it
  // switches (out at 1 + band, back in at 1 - band).
  static constexpr float kBand = 0.08f;
  // The share of its draw distance within which the budget keeps detail.
  static constexpr float kBudgetReach = 0.5f;

  // `distance` seen through a projection whose [1][1] element is
  // `projectionYScale` (1 / tan(fov / 2)), as the reference view would see it.
  static float EffectiveDistance(float distance, float projectionYScale);

  // The detail for a renderer `distance` away (already effective), given its
  // thresholds (0: none) and what it drew last frame. `hasReduced` says a
  // lower-detail mesh exists; without it the reduced range draws the full mesh.
  static StaticDetail Pick(float distance, float reducedAt, float hiddenAt, bool hasReduced, StaticDetail last);

  struct Candidate {
    float distance;
    size_t triangles;
    uint32_t index;  // the caller's, handed back in `dropped`
  };
  // Drops candidates farthest first until `excess` triangles are gone or
  // none is left; equal distances drop the larger first, so the result does
  // not depend on the input's order. Reorders `candidates`. Returns the
  // triangles dropped; `dropped` receives the indices.
  static size_t Drop(std::vector<Candidate>& candidates, size_t excess, std::vector<uint32_t>& dropped);
};

}  // namespace engine
