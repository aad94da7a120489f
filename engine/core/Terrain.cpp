/*
 * Start compares the weight array with the grid's dimensions and merely warns on a mismatch;
 * WeightsAtCell does its own clamping and bounds checks, so it works on a short or empty array
 * too.
 */
#include "engine/core/Terrain.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

LONGSHOT_COMPONENT(Terrain);

void Terrain::Reflect(FieldVisitor& v) {
  v.Field("size", size);
  v.Field("alphamapWidth", alphamapWidth);
  v.Field("alphamapHeight", alphamapHeight);
  v.Field("alphamapLayers", alphamapLayers);
  v.Field("alphamaps", alphamaps);
}

void Terrain::Start() {
  // Widened before multiplying: 2048 x 2048 cells of 512 layers is 2^31, one more than a 32-bit
  // int holds.
  const long long want = (long long)std::max(alphamapWidth, 0) * std::max(alphamapHeight, 0) * std::max(alphamapLayers, 0);
  if (alphamapWidth < 1 || alphamapHeight < 1 || alphamapLayers < 1 || (long long)alphamaps.size() != want)
    Log::Warning("<color=red>Terrain:</color> " + node().Path() + " has " + std::to_string(alphamaps.size()) +
                 " alpha map weights for " + std::to_string(alphamapWidth) + " x " + std::to_string(alphamapHeight) +
                 " cells of " + std::to_string(alphamapLayers) + " layers; the missing ones read as 0.");
}

std::vector<float> Terrain::WeightsAtCell(int x, int z) const {
  // At least one layer, so the result is never empty.
  const int layers = std::max(alphamapLayers, 1);
  std::vector<float> weights(size_t(layers), 0.0f);
  if (alphamapWidth < 1 || alphamapHeight < 1) return weights;
  x = std::clamp(x, 0, alphamapWidth - 1);
  z = std::clamp(z, 0, alphamapHeight - 1);
  // With width 4 and 3 layers, cell (2, 1) starts at (1 * 4 + 2) * 3 = 18.
  const size_t base = (size_t(z) * size_t(alphamapWidth) + size_t(x)) * size_t(layers);
  for (int l = 0; l < layers; ++l)
    if (base + size_t(l) < alphamaps.size()) weights[size_t(l)] = alphamaps[base + size_t(l)];
  return weights;
}

Terrain* Terrain::Active(const Scene& scene) {
  // Each root offers one candidate, in root order; a disabled one passes the search to the next
  // root.
  for (int i = 0; i < scene.rootCount(); ++i)
    if (Terrain* t = scene.root(i)->GetComponentInChildren<Terrain>(false); t && t->enabled()) return t;
  return nullptr;
}

}  // namespace engine
