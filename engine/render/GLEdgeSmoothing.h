#pragma once
// The edge-smoothing pass for the GL backend: the 3D scene is drawn into a
// picture of its own, and one full-screen pass puts it in the frame with
// its stair-stepped edges blended along their direction. Where the local
// contrast is low (flat colour, soft texture) the pixel is copied as drawn,
// so a software rasteriser pays the extra lookups only along edges.
// Private to engine/render.
#include <string>

#include "engine/render/GLProgram.h"
#include "engine/render/GLTextureTarget.h"

namespace engine {

class GLEdgeSmoothing {
 public:
  GLEdgeSmoothing() = default;
  ~GLEdgeSmoothing();
  GLEdgeSmoothing(const GLEdgeSmoothing&) = delete;
  GLEdgeSmoothing& operator=(const GLEdgeSmoothing&) = delete;

  // Builds the pass's program for the context (`header`: the version line);
  // false with the message when it cannot, and the pass is then not used.
  bool Init(const std::string& header, std::string* error);
  bool ready() const { return ready_; }
  // The scene's own colour-and-depth target at this size (made or resized
  // on first use); returns its framebuffer.
  unsigned Target(int width, int height);
  int width() const { return target_.width(); }
  int height() const { return target_.height(); }
  // Draws the scene's picture, smoothed, over the whole bound framebuffer's
  // viewport with the full-screen triangle in `triangleVao`.
  void Draw(unsigned triangleVao);

 private:
  GLProgram program_;
  bool ready_ = false;
  GLTextureTarget target_;
};

}  // namespace engine
