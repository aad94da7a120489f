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

GLEdgeSmoothing::~GLEdgeSmoothing() {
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
  // Read between texels: the blend along an edge is the filter's weighting.
  return target_.Ensure(width, height, true, "the smoothed scene's");
}

void GLEdgeSmoothing::Draw(unsigned triangleVao) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(program_.id);
  glUniform2f(program_.Loc("uTexel"), 1.0f / float(target_.width()), 1.0f / float(target_.height()));
  glUniform2i(program_.Loc("uLast"), target_.width() - 1, target_.height() - 1);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, target_.color());
  glBindVertexArray(triangleVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
}

}  // namespace engine
