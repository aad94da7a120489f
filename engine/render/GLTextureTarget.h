#pragma once
// A target a frame or its 3D scene is drawn into and then read from (by a
// pass over the frame, or back to the CPU): a colour texture and a depth
// buffer, made on first use and resized when asked for another size.
// Private to engine/render.

namespace engine {

// The vertex shader of a pass over the whole frame: one triangle past its
// corners (two-component positions at location 0), handing on the frame's
// texture coordinates as vUV.
const char* FrameTriangleVertexShader();

class GLTextureTarget {
 public:
  GLTextureTarget() = default;
  ~GLTextureTarget();
  GLTextureTarget(const GLTextureTarget&) = delete;
  GLTextureTarget& operator=(const GLTextureTarget&) = delete;

  // The target at this size, its colour read between texels (`filtered`)
  // or by nearest texel; returns its framebuffer. `what` names it in the
  // message when the driver refuses it.
  unsigned Ensure(int width, int height, bool filtered, const char* what);
  unsigned framebuffer() const { return fbo_; }
  unsigned color() const { return color_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace engine
