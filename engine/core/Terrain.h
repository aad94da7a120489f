#pragma once
// The level's terrain as the game reads it: a rectangle of ground, starting
// at the node's position and `size` long in x and z, painted with texture
// layers whose weights are kept in a grid of cells (the alpha map). The
// ground's shape is its colliders; what the terrain adds is which texture
// lies where (the footsteps sound by it).
//
// Weights are listed cell by cell, rows along x, then z, each cell holding
// one weight per layer: alphamaps[(z * alphamapWidth + x) * alphamapLayers + layer].
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

class Terrain : public Component {
  LONGSHOT_COMPONENT_TYPE(Terrain)
 public:
  Vec3 size{100, 0, 100};
  int alphamapWidth = 1, alphamapHeight = 1, alphamapLayers = 1;
  std::vector<float> alphamaps;

  void Reflect(FieldVisitor& v) override;
  void Start() override;

  // The weights of every layer at one cell; cells outside the map are
  // clamped to its border, and missing weights read as 0.
  std::vector<float> WeightsAtCell(int x, int z) const;
  // The first active terrain of the scene, if any.
  static Terrain* Active(const Scene& scene);
};

}  // namespace engine
