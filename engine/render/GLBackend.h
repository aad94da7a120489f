#pragma once
// The OpenGL side of the render device: shaders, buffers, textures and the
// frame's framebuffer. Private to engine/render; no GL type appears here,
// so only GLBackend.cpp includes the GL headers. Needs a current context.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct SceneFrame;
struct PixelRect;
class Batch2D;

class GLBackend {
 public:
  // Compiles the shaders for the current context (desktop GL 3.3 core or
  // GLES 3.0); null with a message when the context cannot do it.
  static std::unique_ptr<GLBackend> Create(std::string* error);
  ~GLBackend();

  // Starts a frame of this size, drawn into the window's framebuffer or
  // into an offscreen one (`toWindow` false: offscreen runs, and a windowed
  // frame drawn again to be read back). Below a `sceneScale` of 1 the 3D
  // scene is drawn into a smaller target and stretched over the frame in
  // the same pass that puts it in place; 2D is drawn at the full size.
  void BeginFrame(int width, int height, float sceneScale, bool toWindow);
  // The scene is drawn only within `open` (frame pixels, origin top left):
  // the rest is hidden under opaque UI drawn after it (see SceneCover).
  // The first `tints` commands of `ui` (SceneTints) are drawn over it, on
  // the scaled scene before it is stretched over the frame; Draw2D then
  // starts after them.
  void DrawScene(const SceneFrame& frame, const PixelRect& open, const Batch2D& ui, size_t tints);
  // Blends between a picture's two nearest mipmap levels, or takes the
  // nearer one only; `filterFar` off takes the nearest texel of a minified
  // picture: a software rasteriser pays for every texel it reads.
  void SetTextureFilter(bool trilinear, bool filterFar);
  // The sun's highlight on materials below full roughness (per pixel).
  void SetSpecular(bool on);
  // The 3D scene drawn into a picture of its own and put in the frame by
  // an edge-smoothing pass, before the UI; off, it is drawn as the frame's
  // scale says (straight in at full size).
  void SetEdgeSmoothing(bool on);
  void Draw2D(const Batch2D& batch, size_t firstCommand = 0);
  // Marks the end of a frame's commands and waits until at most
  // `maxInFlight` frames are queued on the GPU and unfinished.
  void EndFrame(int maxInFlight);
  // Waits until at most `maxInFlight` of the frames ended are unfinished.
  void WaitForFrames(int maxInFlight);
  int framesInFlight() const;
  // Waits until the GPU has drawn everything sent so far.
  void Finish();
  // The last frame, RGBA rows top to bottom; only an offscreen one.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  const std::string& description() const;

 private:
  GLBackend();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
