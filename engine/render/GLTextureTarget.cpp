/*
 * Keeps one framebuffer with a colour texture and a depth buffer, and gives them new storage when
 * another size is asked for. Ensure has to run before the accessors return anything but 0.
 */
#include "engine/render/GLTextureTarget.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

// Positions of -1..1 become coordinates of 0..1: a corner at (-1, -1) gives (0, 0) and one at (3,
// -1) gives (2, 0), outside the frame.
const char* FrameTriangleVertexShader() {
  return R"(
layout(location = 0) in vec2 aPos;
out vec2 vUV;
void main() {
  vUV = aPos * 0.5 + 0.5;
  gl_Position = vec4(aPos, 0.0, 1.0);
}
)";
}

GLTextureTarget::~GLTextureTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

unsigned GLTextureTarget::Ensure(int width, int height, bool filtered, const char* what) {
  // This path binds nothing, while a resize leaves the framebuffer bound, so callers should bind
  // the returned name themselves.
  if (fbo_ && width == width_ && height == height_) return fbo_;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  width_ = width;
  height_ = height;
  glBindTexture(GL_TEXTURE_2D, color_);
  // Null pixels reserve storage without filling it. The texture's name survives a resize.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // A refusal is only logged; the name is returned all the same.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error(std::string("<color=red>Render:</color> ") + what + " framebuffer is incomplete at " +
               std::to_string(width) + "x" + std::to_string(height));
  return fbo_;
}

}  // namespace engine
