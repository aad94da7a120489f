#pragma once
// Pictures made in code for the picture-grid tests: any shape from a
// function of the texel centre, and the soft vignette the pain flash is.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/render/Picture.h"

namespace rendertest {

inline engine::Picture MakePicture(int w, int h, const std::function<engine::Color(float, float)>& colourAt) {
  engine::Picture p;
  p.path = "test";
  p.width = w;
  p.height = h;
  p.pixels.resize(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const engine::Color c = colourAt((x + 0.5f) / float(w), (y + 0.5f) / float(h));
      uint8_t* px = &p.pixels[size_t(y * w + x) * 4];
      px[0] = uint8_t(std::lround(c.r * 255));
      px[1] = uint8_t(std::lround(c.g * 255));
      px[2] = uint8_t(std::lround(c.b * 255));
      px[3] = uint8_t(std::lround(c.a * 255));
    }
  return p;
}

// White, clear in the middle and thickening towards the corners, as the
// pain flash is.
inline engine::Picture Vignette(int size) {
  return MakePicture(size, size, [](float u, float v) {
    const float d = std::hypot(u * 2 - 1, v * 2 - 1) / std::sqrt(2.0f);
    return engine::Color{1, 1, 1, std::pow(std::clamp((d - 0.35f) / 0.65f, 0.0f, 1.0f), 1.5f)};
  });
}

}  // namespace rendertest
