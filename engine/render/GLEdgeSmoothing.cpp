#include "engine/render/GLEdgeSmoothing.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Edges are found from the brightness of the four diagonal neighbours: the
// edge runs across their gradient, and the pixel is blended with samples
// taken along it, between texels (the filtering does the weighting). A
// nearly level or upright edge gets a longer reach, up to eight texels, so
// its long stair steps blend too. The wider blend is kept only when its
// brightness stays within the neighbourhood's; otherwise it reached over
// another edge and the nearer one is used.
const char* kSmoothFS = R"(
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec2 uTexel;
uniform ivec2 uLast;  // the picture's last texel column and row
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 At(ivec2 p) { return texelFetch(uScene, clamp(p, ivec2(0), uLast), 0).rgb; }
void main() {
  // The pixel and its diagonal neighbours read unfiltered: a software
  // rasteriser pays four texels for each filtered lookup.
  ivec2 q = ivec2(vUV / uTexel);
  vec3 m = At(q);
  float nw = Luma(At(q + ivec2(-1, 1)));
  float ne = Luma(At(q + ivec2(1, 1)));
  float sw = Luma(At(q + ivec2(-1, -1)));
  float se = Luma(At(q + ivec2(1, -1)));
  float lm = Luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  vec3 c = m;
  if (hi - lo > max(0.05, hi * 0.125)) {
    vec2 across = vec2((ne + se) - (nw + sw), (nw + ne) - (sw + se));
    vec2 along = vec2(-across.y, across.x);
    float soften = max((nw + ne + sw + se) * 0.03, 1.0 / 128.0);
    along = clamp(along / (min(abs(along.x), abs(along.y)) + soften), -8.0, 8.0) * uTexel;
    vec3 nearer = 0.5 * (texture(uScene, vUV - along * (1.0 / 6.0)).rgb +
                         texture(uScene, vUV + along * (1.0 / 6.0)).rgb);
    vec3 wider = 0.5 * nearer + 0.25 * (texture(uScene, vUV - along * 0.5).rgb +
                                        texture(uScene, vUV + along * 0.5).rgb);
    float lw = Luma(wider);
    c = lw < lo || lw > hi ? nearer : wider;
  }
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace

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

GLEdgeSmoothing::~GLEdgeSmoothing() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (program_.id) glDeleteProgram(program_.id);
}

bool GLEdgeSmoothing::Init(const std::string& header, std::string* error) {
  ready_ = program_.Link(header, FrameTriangleVertexShader(), kSmoothFS, error);
  if (!ready_) return false;
  glUseProgram(program_.id);
  glUniform1i(program_.Loc("uScene"), 0);
  return true;
}

unsigned GLEdgeSmoothing::Target(int width, int height) {
  if (fbo_ && width == width_ && height == height_) return fbo_;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  width_ = width;
  height_ = height;
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Read between texels: the blend along an edge is the filter's weighting.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("<color=red>Render:</color> the smoothed scene's framebuffer is incomplete at " + std::to_string(width) +
               "x" + std::to_string(height));
  return fbo_;
}

void GLEdgeSmoothing::Draw(unsigned triangleVao) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(program_.id);
  glUniform2f(program_.Loc("uTexel"), 1.0f / float(width_), 1.0f / float(height_));
  glUniform2i(program_.Loc("uLast"), width_ - 1, height_ - 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glBindVertexArray(triangleVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace engine
