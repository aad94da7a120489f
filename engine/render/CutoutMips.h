#pragma once
// The smaller pictures of a cutout texture, made on the CPU. A plain box
// filter averages a leaf card's alpha: at a distance a sparse card sinks
// below the half-alpha cut and vanishes, a dense one turns into a solid
// slab. Each level here keeps the share of texels that pass the cut equal
// to the full picture's, by scaling its alpha, so foliage and wire keep
// their density as they shrink. Colour is averaged over the covered texels
// only, so the see-through ones (whatever they hold) do not tint the rims.
#include <cstdint>
#include <vector>

namespace engine {

struct MipLevel {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom
};

// Levels 1.. of an RGBA picture of `width` x `height` down to 1x1 (level 0
// is the picture itself). Empty for an empty picture.
std::vector<MipLevel> CutoutMipChain(int width, int height, const std::vector<uint8_t>& rgba);

// The share of texels at or above half alpha.
float CutoutCoverage(const MipLevel& level);

}  // namespace engine
