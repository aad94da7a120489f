#include "engine/render/GLBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/anim/ModelAsset.h"
#include "engine/render/AmbientOcclusionMap.h"
#include "engine/render/Batch2D.h"
#include "engine/render/CutoutMips.h"
#include "engine/render/GLEdgeSmoothing.h"
#include "engine/render/GLMeshShader.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLSkinning.h"
#include "engine/render/GLTextureTarget.h"
#include "engine/render/SceneCover.h"
#include "engine/render/SceneFrame.h"

namespace engine {

namespace {

// Shaders are written once in the GLES 3.0 subset; the version line is
// chosen for the context at run time.
// With CUTOUT (leaves, fences) the caster shades the ground through its
// holes, dropping the texels the cutout depth pass drops (its fragment
// shader). The map is drawn once per scene, so the texture lookup costs
// nothing on later frames.
const char* kShadowVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uShadowVP;
#ifdef CUTOUT
layout(location = 2) in vec2 aUV;
out vec2 vUV;
#endif
void main() {
#ifdef CUTOUT
  vUV = aUV;
#endif
  gl_Position = uShadowVP * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0));
}
)";

const char* kShadowFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kSkyVS = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
  vec4 far = uInvViewProj * vec4(aPos, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(aPos, -1.0, 1.0);
  vDir = far.xyz / far.w - near.xyz / near.w;
  // On the far plane: drawn after the opaque geometry, the depth test
  // leaves only the pixels nothing else covers to shade.
  gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

const char* kSkyFS = R"(
in vec3 vDir;
out vec4 fragColor;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uCloud;
uniform float uTime;
uniform sampler2D uClouds;
void main() {
  vec3 d = normalize(vDir);
  float y = d.y;
  // Powers as roots and squares: y^0.625 for the gradient, t^12 for the
  // glow round the sun (a pow is two transcendental calls per pixel).
  float ys = sqrt(max(y, 0.0));
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, ys * sqrt(sqrt(ys))) : mix(uHorizon, uGround, min(1.0, -y * 4.0));
  float toSun = max(dot(d, -uSunDir), 0.0);
  float t4 = toSun * toSun;
  t4 *= t4;
  c += uSunColor * (t4 * t4 * t4 * 0.12);
  if (y > 0.0 && uCloud > 0.0) {
    // Clouds on a flat layer overhead, drifting slowly, thinning at the horizon.
    vec2 p = d.xz / (y + 0.12) * 1.4 + vec2(uTime * 0.004, uTime * 0.0015);
    // One lookup of a tiling density picture that holds two scales of it:
    // noise evaluated per pixel costs a software rasteriser more than the
    // rest of the frame.
    float n = texture(uClouds, p * 0.22).r;
    float edge = 1.0 - uCloud;
    float cover = smoothstep(edge, edge + 0.28, n) * smoothstep(0.0, 0.18, y);
    vec3 cloud = mix(vec3(0.70, 0.73, 0.78), vec3(0.90, 0.90, 0.89), smoothstep(edge, 1.0, n));
    c = mix(c, cloud, cover * 0.9);
  }
  c += uSunColor * (smoothstep(0.9994, 0.9997, toSun) * 0.8);
  fragColor = vec4(min(c, vec3(1.0)), 1.0);
}
)";

// The scaled scene stretched over the frame (FrameTriangleVertexShader).
const char* kStretchFS = R"(
in vec2 vUV;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUV); }
)";

const char* kQuadVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Pictures, plain colour and glyphs have programs of their own: a software
// rasteriser would run the glyphs' edge maths, or a lookup in a white
// picture, for every pixel of a full-screen panel.
const char* kTexturedFS = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

const char* kSolidFS = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kGlyphFS = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() {
  // Glyphs carry a thin dark rim, so light text reads over a pale sky as
  // well as over dark ground.
  float d = texture(uTex, vUV).r;
  float w = max(fwidth(d) * 0.75, 1e-3);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  float rim = smoothstep(0.36 - w, 0.36 + w, d) * 0.6;
  float a = max(fill, rim);
  fragColor = vec4(vColor.rgb * (fill / max(a, 1e-3)), vColor.a * a);
}
)";

const char* k2DVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

struct GpuTexture {
  GLuint id = 0;
  uint32_t version = 0;
  bool mipmapped = false;
  bool cutout = false;  // its smaller levels keep the picture's coverage
};

}  // namespace

struct GLBackend::Impl {
  std::string header;
  std::string description;
  GLProgram sky, quad, flat, solid, glyphs, shadow, shadowCutout, stretch;
  std::unordered_map<uint32_t, GLProgram> meshPrograms;  // by GLMeshShaderKey::Packed()
  std::unordered_map<uint32_t, GLProgram> cutoutDepthPrograms;  // the same, for cutout batches' depth pass
  std::map<std::pair<const void*, uint32_t>, bool> brokenPrograms;  // by cache and key; reported once each
  uint64_t passStamp = 0;
  // What the pass being drawn gives every mesh program.
  const CameraPass* pass = nullptr;
  const FrameLook* look = nullptr;
  bool shadowReady = false;
  float shadowOffset = 0;
  GLSkinnedMeshes skinnedMeshes;
  bool specular = true;  // materials below full roughness get the sun's highlight
  // The scene drawn into a picture and smoothed into the frame, when on
  // and the pass could be built.
  GLEdgeSmoothing smoothing;
  bool smoothEdges = false;
  bool Smoothed() const { return smoothEdges && smoothing.ready(); }
  std::unordered_map<const MeshData*, GpuMesh> meshes;
  std::unordered_map<const Picture*, GpuTexture> textures;
  GLuint instanceVbo = 0;
  GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
  GLuint vao2d = 0, vbo2d = 0, ibo2d = 0;
  GLuint skyVao = 0, skyVbo = 0;
  // The sun's kept shadow map (see FrameShadow).
  static constexpr int kShadowSize = 2048;
  GLuint shadowFbo = 0, shadowTex = 0, shadowInstanceVbo = 0;
  uint64_t shadowDrawnVersion = 0;
  Mat4 shadowMatrix{1};
  // The baked sky light's map (see FrameAmbientOcclusion), on texture unit 2.
  GLuint aoTex = 0;
  uint64_t aoUploadedVersion = 0;
  const AmbientOcclusionMap* aoMap = nullptr;
  bool aoPerPixel = false;  // this pass's programs read the map
  float flatSkyShare = 1;   // what reads no map has its sky light scaled by this
  int width = 0, height = 0;
  std::deque<GLsync> fences;  // one per frame handed over and not known to be finished

  bool Link(GLProgram& p, const char* vs, const char* fs, std::string* error) { return p.Link(header, vs, fs, error); }

  bool trilinear = true;
  bool filterFar = true;
  GLint MipFilter() const {
    if (trilinear) return GL_LINEAR_MIPMAP_LINEAR;
    return filterFar ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  }

  GLuint Texture(const Picture& pic, bool cutout = false) {
    GpuTexture& t = textures[&pic];
    if (t.id && t.version == pic.version && t.cutout == cutout) return t.id;
    if (!t.id) glGenTextures(1, &t.id);
    t.version = pic.version;
    t.cutout = cutout;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (pic.channels == 1)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, pic.width, pic.height, 0, GL_RED, GL_UNSIGNED_BYTE, pic.pixels.data());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic.width, pic.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.pixels.data());
    const bool mips = pic.smooth && pic.channels == 4;
    if (mips && cutout) UploadCutoutMips(pic);
    else if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    t.mipmapped = mips;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? MipFilter() : pic.smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, pic.smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t.id;
  }

  void UploadCutoutMips(const Picture& pic) {
    const std::vector<MipLevel> levels = CutoutMipChain(pic.width, pic.height, pic.pixels);
    for (size_t i = 0; i < levels.size(); ++i)
      glTexImage2D(GL_TEXTURE_2D, GLint(i + 1), GL_RGBA8, levels[i].width, levels[i].height, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, levels[i].rgba.data());
  }

  GpuMesh& Mesh(const MeshData& m) {
    GpuMesh& g = meshes[&m];
    if (g.vao) return g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(GLuint(3 + i));
      glVertexAttribDivisor(GLuint(3 + i), 1);
    }
    g.indexCount = GLsizei(m.indices.size());
    glBindVertexArray(0);
    return g;
  }

  // The frame's own target, for offscreen frames and for reading a
  // windowed frame back; a windowed frame is drawn straight into the window.
  GLTextureTarget frameTarget;
  GLuint finalFbo = 0;  // where this frame ends up: the window (0) or `frameTarget`

  // The 3D scene's own target when it is drawn below the frame's size; the
  // stretch reads it by nearest texel.
  GLTextureTarget sceneTarget;
  float sceneScale = 1;
  bool ScaledScene() const { return sceneScale < 0.999f; }

  int SceneWidth() const { return std::max(1, int(float(width) * sceneScale + 0.5f)); }
  int SceneHeight() const { return std::max(1, int(float(height) * sceneScale + 0.5f)); }
  void EnsureSceneTarget() { sceneTarget.Ensure(SceneWidth(), SceneHeight(), false, "the scaled scene's"); }

  // The part of the scene's target the UI leaves open (GL's origin, bottom
  // left), a few texels wider than the open part of the frame so the
  // stretch and the edge smoothing read drawn texels at its border.
  GLint openX0 = 0, openY0 = 0, openX1 = 0, openY1 = 0;
  static constexpr int kOpenMargin = 8;
  void SetOpen(const PixelRect& open, int targetWidth, int targetHeight) {
    const float sx = float(targetWidth) / float(width), sy = float(targetHeight) / float(height);
    openX0 = std::max(0, int(std::floor(float(open.x0) * sx)) - kOpenMargin);
    openX1 = std::min(targetWidth, int(std::ceil(float(open.x1) * sx)) + kOpenMargin);
    openY0 = std::max(0, targetHeight - int(std::ceil(float(open.y1) * sy)) - kOpenMargin);
    openY1 = std::min(targetHeight, targetHeight - int(std::floor(float(open.y0) * sy)) + kOpenMargin);
  }

  // A pass's viewport; its scissor keeps it to the open part.
  void Viewport(const Vec4& r, int targetWidth, int targetHeight) {
    const GLint x = GLint(r.x * float(targetWidth)), y = GLint(r.y * float(targetHeight));
    const GLsizei w = GLsizei(r.z * float(targetWidth)), h = GLsizei(r.w * float(targetHeight));
    glViewport(x, y, w, h);
    const GLint x0 = std::max(x, openX0), y0 = std::max(y, openY0);
    const GLint x1 = std::min(x + w, openX1), y1 = std::min(y + h, openY1);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  }

  void DrawSky(const CameraPass& pass, const FrameLook& look) {
    glUseProgram(sky.id);
    const Mat4 inv = glm::inverse(pass.viewProjection);
    glUniformMatrix4fv(sky.Loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    glUniform3f(sky.Loc("uTop"), look.skyTop.r, look.skyTop.g, look.skyTop.b);
    glUniform3f(sky.Loc("uHorizon"), look.skyHorizon.r, look.skyHorizon.g, look.skyHorizon.b);
    glUniform3f(sky.Loc("uGround"), look.ambientGround.r, look.ambientGround.g, look.ambientGround.b);
    glUniform3fv(sky.Loc("uSunDir"), 1, &pass.lights.sunDirection[0]);
    glUniform3fv(sky.Loc("uSunColor"), 1, &pass.lights.sunColor[0]);
    glUniform1f(sky.Loc("uCloud"), look.clouds ? look.cloudCover : 0.0f);
    glUniform1i(sky.Loc("uClouds"), 0);
    glActiveTexture(GL_TEXTURE0);
    if (look.clouds) glBindTexture(GL_TEXTURE_2D, Texture(*look.clouds));
    glUniform1f(sky.Loc("uTime"), look.time);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
  }

  void EnsureShadowMap() {
    if (shadowFbo) return;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler, filtered: one lookup gives a softened edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("<color=red>Render:</color> the shadow map's framebuffer is incomplete; drawing without shadows");
    glGenBuffers(1, &shadowInstanceVbo);
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
  }

  void DrawShadowMap(const FrameShadow& sh) {
    EnsureShadowMap();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadow.id);
    glUniformMatrix4fv(shadow.Loc("uShadowVP"), 1, GL_FALSE, &sh.viewProjection[0][0]);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sh.instances.size() * sizeof(InstanceData)), sh.instances.data(),
                 GL_STATIC_DRAW);
    for (const MeshBatch& b : sh.casters) {
      if (b.material->cutout && b.texture) continue;
      BindInstances(b, shadowInstanceVbo);
    }
    glUseProgram(shadowCutout.id);
    glUniformMatrix4fv(shadowCutout.Loc("uShadowVP"), 1, GL_FALSE, &sh.viewProjection[0][0]);
    glUniform1i(shadowCutout.Loc("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    for (const MeshBatch& b : sh.casters) {
      if (!b.material->cutout || !b.texture) continue;
      glBindTexture(GL_TEXTURE_2D, Texture(*b.texture, true));
      glUniform2f(shadowCutout.Loc("uTiling"), b.material->tiling.x, b.material->tiling.y);
      BindInstances(b, shadowInstanceVbo);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, finalFbo);
    // From clip space to the map's 0..1 texture and depth range.
    const Mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);
    shadowMatrix = bias * sh.viewProjection;
    shadowDrawnVersion = sh.version;
  }

  // Points the mesh's instance attributes at the batch's slice of `vbo` and
  // draws it. GLES 3.0 has no base instance, hence the offset pointers.
  void BindInstances(const MeshBatch& b, GLuint vbo) {
    GpuMesh& g = Mesh(*b.mesh);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t base = size_t(b.firstInstance) * sizeof(InstanceData);
    for (int i = 0; i < 4; ++i)
      glVertexAttribPointer(GLuint(3 + i), 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                            (void*)(base + offsetof(InstanceData, model) + size_t(i) * sizeof(Vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), (void*)(base + offsetof(InstanceData, color)));
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.instanceCount));
  }

  // The program for `key`, compiled the first time; null (reported once)
  // when the driver refuses it, and the draw is skipped.
  GLProgram* MeshProgram(const GLMeshShaderKey& key) {
    return CachedProgram(meshPrograms, key, MeshFragmentShader(), "mesh shader");
  }

  // One variant of the mesh vertex shader with `fragment`, linked on first
  // use; one that does not build is reported once and then skipped.
  GLProgram* CachedProgram(std::unordered_map<uint32_t, GLProgram>& programs, const GLMeshShaderKey& key,
                           const char* fragment, const char* what) {
    const uint32_t packed = key.Packed();
    auto it = programs.find(packed);
    if (it != programs.end()) return &it->second;
    bool& broken = brokenPrograms[{&programs, packed}];
    if (broken) return nullptr;
    GLProgram p;
    std::string error;
    if (!p.Link(header + key.Defines(), MeshVertexShader(), fragment, &error)) {
      broken = true;
      Log::Error(std::string("<color=red>Render:</color> ") + what + " " + key.Defines() + " does not build: " + error);
      return nullptr;
    }
    return &programs.emplace(packed, std::move(p)).first->second;
  }

  GLMeshShaderKey KeyFor(const Material& mat, bool textured, bool skinned, uint32_t lightMask,
                         const Picture* normalMap, bool carried = false) const {
    GLMeshShaderKey k;
    k.SetSurface(mat, specular, normalMap != nullptr);
    k.skinned = skinned;
    k.textured = textured;
    k.worldUV = mat.world && !skinned;
    k.unlit = mat.unlit;
    k.shadow = shadowReady;
    k.fog = look->fog ? look->fogMode + 1 : 0;
    k.lights = __builtin_popcount(lightMask);
    k.cutout = mat.cutout;
    k.ambientOcclusion = aoPerPixel && !carried;
    return k.Normalised();
  }

  // Makes the batch's program current with this pass's values and the
  // batch's lights; false when there is no program to draw with.
  bool UseMeshProgram(const GLMeshShaderKey& key, uint32_t lightMask, GLProgram*& out) {
    GLProgram* p = MeshProgram(key);
    if (!p) return false;
    glUseProgram(p->id);
    if (p->passStamp != passStamp) {
      SetPassUniforms(*p, key);
      p->passStamp = passStamp;
      p->lightStamp = ~0ull;
    }
    const uint64_t lights = passStamp << 8 | lightMask;
    if (key.lights > 0 && p->lightStamp != lights) {
      SetLights(*p, key.lights, lightMask);
      p->lightStamp = lights;
    }
    out = p;
    return true;
  }

  void SetPassUniforms(GLProgram& p, const GLMeshShaderKey& key) {
    const CameraPass& ps = *pass;
    const FrameLook& lk = *look;
    glUniform1i(p.Loc("uTex"), 0);
    glUniform1i(p.Loc("uShadowMap"), 1);
    glUniform1i(p.Loc("uNormalMap"), kNormalMapUnit);
    glUniformMatrix4fv(p.Loc("uShadowMat"), 1, GL_FALSE, &shadowMatrix[0][0]);
    glUniform1f(p.Loc("uShadowOffset"), shadowOffset);
    glUniform1f(p.Loc("uTime"), lk.time);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, &ps.viewProjection[0][0]);
    glUniform3fv(p.Loc("uCamPos"), 1, &ps.position[0]);
    glUniform3fv(p.Loc("uSunDir"), 1, &ps.lights.sunDirection[0]);
    glUniform3fv(p.Loc("uSunColor"), 1, &ps.lights.sunColor[0]);
    // The shader squares the sky's colours into linear light. A variant
    // without the map's lookup, in a pass that has the map, is what the
    // camera carries.
    const float sky = std::sqrt(key.ambientOcclusion ? 1.0f : flatSkyShare);
    glUniform3f(p.Loc("uAmbSky"), lk.ambientSky.r * sky, lk.ambientSky.g * sky, lk.ambientSky.b * sky);
    glUniform3f(p.Loc("uAmbGround"), lk.ambientGround.r * sky, lk.ambientGround.g * sky, lk.ambientGround.b * sky);
    if (key.ambientOcclusion) SetAmbientOcclusionUniforms(p);
    glUniform3f(p.Loc("uFogColor"), lk.fogColor.r, lk.fogColor.g, lk.fogColor.b);
    glUniform3f(p.Loc("uFogParams"), lk.fogDensity, lk.fogStart, lk.fogEnd);
  }

  // The pass's lights picked by `mask`, in the program's `slots`; spare
  // slots hold a black light that adds nothing.
  void SetLights(GLProgram& p, int slots, uint32_t mask) {
    Vec4 pos[kMaxLights], color[kMaxLights], spot[kMaxLights];
    int n = 0;
    for (int i = 0; i < pass->lights.count && n < slots; ++i) {
      if (!((mask >> i) & 1u)) continue;
      pos[n] = pass->lights.position[i];
      color[n] = pass->lights.color[i];
      spot[n] = pass->lights.spot[i];
      ++n;
    }
    for (; n < slots; ++n) {
      pos[n] = Vec4(0, -1e4f, 0, 1);
      color[n] = Vec4(0);
      spot[n] = Vec4(0, -1, 0, 0);
    }
    glUniform4fv(p.Loc("uLightPos"), slots, &pos[0][0]);
    glUniform4fv(p.Loc("uLightColor"), slots, &color[0][0]);
    glUniform4fv(p.Loc("uLightSpot"), slots, &spot[0][0]);
  }

  void BeginPass(const SceneFrame& frame, const CameraPass& p) {
    ++passStamp;
    pass = &p;
    look = &frame.look;
    shadowReady = frame.shadow.enabled && shadowFbo && shadowDrawnVersion == frame.shadow.version;
    shadowOffset = frame.shadow.normalOffset;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowReady ? shadowTex : 0);
    BeginPassAmbientOcclusion(frame, p);
    glActiveTexture(GL_TEXTURE0);
  }

  static constexpr int kNormalMapUnit = 2;
  static constexpr int kAmbientOcclusionUnit = 3;

  // The material's highlight and normal map, for a variant that uses them.
  void BindSurface(GLProgram& p, const GLMeshShaderKey& key, const Material& mat, const Picture* normalMap) {
    if (key.specular) {
      // Roughness squared is the lobe's width; a Blinn-Phong exponent of
      // 2 / width^2 - 2 matches it, and (exponent + 8) / 8 keeps the lobe's
      // energy as it narrows. Capped so a mirror stays a few pixels wide.
      const float width = std::max(mat.roughness * mat.roughness, 0.02f);
      const float exponent = std::clamp(2.0f / (width * width) - 2.0f, 1.0f, 4096.0f);
      glUniform3f(p.Loc("uSpecular"), exponent * 1.442695f, (exponent + 8.0f) / 8.0f, mat.metal);
    }
    if (key.normalMap) {
      glActiveTexture(GL_TEXTURE0 + kNormalMapUnit);
      glBindTexture(GL_TEXTURE_2D, Texture(*normalMap));
      glActiveTexture(GL_TEXTURE0);
    }
  }

  void UploadAmbientOcclusion(const FrameAmbientOcclusion& ao) {
    if (!ao.enabled || !ao.map || ao.version == aoUploadedVersion) return;
    if (!aoTex) glGenTextures(1, &aoTex);
    glBindTexture(GL_TEXTURE_2D, aoTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ao.map->width(), ao.map->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 ao.map->texels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    aoUploadedVersion = ao.version;
  }

  // The world's cameras read the map per pixel. What a camera carries (the
  // weapon in hand), and a camera drawn over another (a weapon camera),
  // take one value from where the camera stands: per pixel, the gun's
  // faces would cross the map's texels as it sways and flicker. They take
  // half the darkening: the gun is darker indoors but must stay readable.
  void BeginPassAmbientOcclusion(const SceneFrame& frame, const CameraPass& p) {
    const FrameAmbientOcclusion& ao = frame.ambientOcclusion;
    const bool ready = ao.enabled && ao.map && aoTex && ao.version == aoUploadedVersion;
    aoMap = ready ? ao.map : nullptr;
    aoPerPixel = ready && p.clear != CameraClear::DepthOnly;
    flatSkyShare = ready ? 0.5f + 0.5f * ao.map->SkyAt(p.position) : 1.0f;
    glActiveTexture(GL_TEXTURE0 + kAmbientOcclusionUnit);
    glBindTexture(GL_TEXTURE_2D, aoPerPixel ? aoTex : 0);
  }

  void SetAmbientOcclusionUniforms(GLProgram& p) {
    const AmbientOcclusionMap& m = *aoMap;
    glUniform1i(p.Loc("uAOMap"), kAmbientOcclusionUnit);
    glUniform4f(p.Loc("uAORect"), m.origin().x, m.origin().y, 1.0f / (float(m.width()) * m.texel()),
                1.0f / (float(m.height()) * m.texel()));
    glUniform1f(p.Loc("uAOOffset"), m.texel() * 0.75f);
    glUniform2f(p.Loc("uAOHeight"), m.heightBase(), m.heightSpan());
    glUniform3f(p.Loc("uAOShape"), 1.0f / AmbientOcclusionMap::kContactFade, AmbientOcclusionMap::kUnderSharpness,
                AmbientOcclusionMap::kCoverDarkening);
  }

  void BindMaterialTexture(GLProgram& p, const Material& mat, const Picture* texture, Vec2 scroll) {
    if (!texture) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Texture(*texture, mat.cutout));
    glUniform2f(p.Loc("uTiling"), mat.tiling.x, mat.tiling.y);
    glUniform2f(p.Loc("uScroll"), scroll.x, scroll.y);
  }

  void DrawSkinned(const SceneFrame& frame) {
    for (uint32_t i = 0; i < pass->skinnedCount; ++i) {
      const SkinnedBatch& b = frame.skinned[pass->firstSkinned + i];
      GLProgram* p = nullptr;
      GLMeshShaderKey key = KeyFor(*b.material, b.texture != nullptr, true, b.lightMask, b.normalMap);
      key.twoJoints = b.lod->influences <= 2;
      if (!UseMeshProgram(key, b.lightMask, p)) continue;
      BindSurface(*p, key, *b.material, b.normalMap);
      glUniformMatrix4fv(p->Loc("uModel"), 1, GL_FALSE, &b.model[0][0]);
      glUniform4fv(p->Loc("uColor"), 1, &b.color[0]);
      glUniformMatrix4fv(p->Loc("uJoints"), GLsizei(b.jointCount), GL_FALSE, &frame.joints[b.firstJoint][0][0]);
      BindMaterialTexture(*p, *b.material, b.texture, Vec2(0));
      const int indices = skinnedMeshes.Bind(*b.lod);
      glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
    }
  }

  static constexpr float kOverDepth = 0.05f;  // share of the depth range a pass drawn over another keeps

  void ClearPass(const CameraPass& p) {
    if (p.clear == CameraClear::SolidColor) {
      glClearColor(p.background.r, p.background.g, p.background.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (p.clear == CameraClear::Skybox || p.clear == CameraClear::DepthOnly) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
  }

  static bool Opaque(const Batch2D& batch, const DrawCommand2D& c) {
    for (uint32_t k = c.firstIndex; k < c.firstIndex + c.indexCount; ++k)
      if (batch.vertices()[batch.indices()[k]].a != 255) return false;
    return true;
  }

  // Commands [first, end) of `batch` into the bound framebuffer and
  // viewport; the batch's geometry is sent once for the scene's tints and
  // the rest of it.
  const Batch2D* uploaded2D = nullptr;
  void Draw2DCommands(const Batch2D& batch, size_t first, size_t end) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (GLProgram* p : {&glyphs, &solid, &flat}) {
      glUseProgram(p->id);
      glUniform2f(p->Loc("uScreen"), float(width), float(height));
      glUniform1i(p->Loc("uTex"), 0);
    }
    const GLProgram* current = &flat;
    const Picture& white = WhitePicture();
    bool blending = true;
    glBindVertexArray(vao2d);
    if (uploaded2D != &batch) {
      uploaded2D = &batch;
      glBindBuffer(GL_ARRAY_BUFFER, vbo2d);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.vertices().size() * sizeof(Vertex2D)), batch.vertices().data(),
                   GL_STREAM_DRAW);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batch.indices().size() * sizeof(uint32_t)),
                   batch.indices().data(), GL_STREAM_DRAW);
    }
    glActiveTexture(GL_TEXTURE0);
    for (size_t i = first; i < end; ++i) {
      const DrawCommand2D& c = batch.commands()[i];
      if (c.indexCount == 0) continue;
      const bool plain = c.texture == &white;
      const GLProgram* p = c.sdf ? &glyphs : plain ? &solid : &flat;
      if (p != current) {
        current = p;
        glUseProgram(p->id);
      }
      if (!plain) glBindTexture(GL_TEXTURE_2D, Texture(*c.texture));
      // An opaque plain rectangle (the scope's bars, a backdrop) need not
      // read what lies under it.
      const bool opaque = plain && Opaque(batch, c);
      if (opaque == blending) {
        blending = !opaque;
        if (blending) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
      }
      glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                     (void*)(size_t(c.firstIndex) * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }

  // The pass's skinned models and opaque batches; returns the index of its
  // first transparent batch. A software rasteriser starts on what has been
  // flushed while the rest is still being sent; left to the end of the
  // frame, its threads would wait for all of it. Too many flushes cost more
  // than they win, as each stores and reloads the target.
  static constexpr uint32_t kBatchesPerFlush = 6;
  uint32_t DrawOpaque(const SceneFrame& frame, const CameraPass& p) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view flips the scene's +Z-forward space into GL's, which mirrors
    // winding: outward counter-clockwise faces arrive clockwise.
    glFrontFace(GL_CW);
    BeginPass(frame, p);
    DrawSkinned(frame);
    glFlush();
    uint32_t i = 0;
    for (; i < p.batchCount; ++i) {
      const MeshBatch& b = frame.batches[p.firstBatch + i];
      if (b.material->transparent || frame.instances[b.firstInstance].color.a < 1 || Cutout(frame, b)) break;
      DrawBatch(b);
      if (i % kBatchesPerFlush == kBatchesPerFlush - 1) glFlush();
    }
    glFlush();
    const uint32_t firstCutout = i;
    while (i < p.batchCount && Cutout(frame, frame.batches[p.firstBatch + i])) ++i;
    DrawCutouts(frame, p.firstBatch + firstCutout, i - firstCutout);
    return i;
  }

  // Drawn with the opaque batches (a see-through tint sorts it with the
  // blended ones, where it is drawn in one pass).
  static bool Cutout(const SceneFrame& frame, const MeshBatch& b) {
    return b.material->cutout && b.texture && !b.material->transparent && frame.instances[b.firstInstance].color.a >= 1;
  }

  // Cutout batches, last of the opaque ones, in two passes. A shader that
  // discards is depth-tested only after it has run, so leaves behind a wall
  // would be lit and fogged for nothing: the first pass writes the depth of
  // their solid texels with a shader that only reads the texture, the
  // second shades with the plain variant where the depth is exactly theirs,
  // tested before the shader (holes and hidden leaves cost nothing there).
  void DrawCutouts(const SceneFrame& frame, uint32_t first, uint32_t count) {
    if (count == 0) return;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (uint32_t i = 0; i < count; ++i) {
      const MeshBatch& b = frame.batches[first + i];
      // The shading pass's own key, so both programs place the vertices alike.
      // Depth alone needs no sky light.
      GLProgram* prog = CutoutDepthProgram(KeyFor(*b.material, true, false, b.lightMask, b.normalMap, true));
      if (!prog) continue;
      glUseProgram(prog->id);
      glUniformMatrix4fv(prog->Loc("uViewProj"), 1, GL_FALSE, &pass->viewProjection[0][0]);
      glUniform1i(prog->Loc("uTex"), 0);
      BindMaterialTexture(*prog, *b.material, b.texture, Vec2(0));
      BindInstances(b, instanceVbo);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    for (uint32_t i = 0; i < count; ++i) DrawBatch(frame.batches[first + i], false);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
  }

  GLProgram* CutoutDepthProgram(const GLMeshShaderKey& key) {
    return CachedProgram(cutoutDepthPrograms, key, CutoutDepthFragmentShader(), "the cutout depth shader");
  }

  // The rest of the pass after its opaque part: the sky where nothing
  // covers it, the transparent batches, then particles and decals.
  void DrawRest(const SceneFrame& frame, const CameraPass& p, uint32_t firstTransparent) {
    BeginPass(frame, p);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    if (p.clear == CameraClear::Skybox) DrawSky(p, frame.look);
    if (firstTransparent < p.batchCount) {
      glEnable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      for (uint32_t i = firstTransparent; i < p.batchCount; ++i) DrawBatch(frame.batches[p.firstBatch + i]);
    }
    glDisable(GL_CULL_FACE);
    if (p.quadBatchCount > 0) DrawQuads(frame, p);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  void DrawQuads(const SceneFrame& frame, const CameraPass& p) {
    glUseProgram(quad.id);
    glUniformMatrix4fv(quad.Loc("uViewProj"), 1, GL_FALSE, &p.viewProjection[0][0]);
    glUniform1i(quad.Loc("uTex"), 0);
    glBindVertexArray(quadVao);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    for (uint32_t i = 0; i < p.quadBatchCount; ++i) {
      const QuadBatch& q = frame.quadBatches[p.firstQuadBatch + i];
      if (q.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (q.decal) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -2);
      }
      glBindTexture(GL_TEXTURE_2D, Texture(*q.texture));
      glDrawElements(GL_TRIANGLES, GLsizei(q.indexCount), GL_UNSIGNED_INT, (void*)(size_t(q.firstIndex) * sizeof(uint32_t)));
      if (q.decal) glDisable(GL_POLYGON_OFFSET_FILL);
    }
  }

  // `cutout` false shades a cutout batch without its discard (its depth is
  // already laid down).
  void DrawBatch(const MeshBatch& b, bool cutout = true) {
    GLProgram* p = nullptr;
    GLMeshShaderKey key = KeyFor(*b.material, b.texture != nullptr, false, b.lightMask, b.normalMap, b.carried);
    if (!cutout) key.cutout = false;
    if (!UseMeshProgram(key, b.lightMask, p)) return;
    BindSurface(*p, key, *b.material, b.normalMap);
    BindMaterialTexture(*p, *b.material, b.texture, b.material->scroll);
    BindInstances(b, instanceVbo);
  }
};

GLBackend::GLBackend() : impl_(std::make_unique<Impl>()) {}
GLBackend::~GLBackend() = default;

std::unique_ptr<GLBackend> GLBackend::Create(std::string* error) {
  std::unique_ptr<GLBackend> b(new GLBackend());
  Impl& m = *b->impl_;
  const bool es = !epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
  if ((es && version < 30) || (!es && version < 33)) {
    if (error) *error = std::string("OpenGL ") + (es ? "ES " : "") + std::to_string(version / 10) + "." +
                        std::to_string(version % 10) + " is too old (need GL 3.3 or GLES 3.0)";
    return nullptr;
  }
  m.header = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  m.description = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " | " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!m.Link(m.sky, kSkyVS, kSkyFS, error) || !m.Link(m.quad, kQuadVS, kTexturedFS, error) ||
      !m.Link(m.flat, k2DVS, kTexturedFS, error) || !m.Link(m.glyphs, k2DVS, kGlyphFS, error) ||
      !m.Link(m.solid, k2DVS, kSolidFS, error) || !m.Link(m.stretch, FrameTriangleVertexShader(), kStretchFS, error) ||
      !m.Link(m.shadow, kShadowVS, kShadowFS, error) || !m.shadowCutout.Link(m.header + "#define CUTOUT 1\n", kShadowVS, CutoutDepthFragmentShader(), error))
    return nullptr;
  // The fullest mesh variant, built now so a driver that cannot take the
  // mesh shader fails here with its message rather than frame by frame.
  GLMeshShaderKey full;
  full.textured = full.worldUV = full.shadow = full.specular = full.normalMap = full.ambientOcclusion = true;
  full.fog = 3;
  full.lights = kMaxLights;
  GLProgram probe;
  if (!probe.Link(m.header + full.Defines(), MeshVertexShader(), MeshFragmentShader(), error)) return nullptr;
  m.meshPrograms.emplace(full.Packed(), std::move(probe));
  // Without the smoothing pass the frame is drawn as on the other presets.
  std::string smoothingError;
  if (!m.smoothing.Init(m.header, &smoothingError))
    Log::Error("<color=red>Render:</color> the edge-smoothing pass does not build, drawing without it: " + smoothingError);

  glGenBuffers(1, &m.instanceVbo);

  glGenVertexArrays(1, &m.skyVao);
  glBindVertexArray(m.skyVao);
  glGenBuffers(1, &m.skyVbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.skyVbo);
  const float tri[6] = {-1, -1, 3, -1, -1, 3};
  glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  glGenVertexArrays(1, &m.quadVao);
  glBindVertexArray(m.quadVao);
  glGenBuffers(1, &m.quadVbo);
  glGenBuffers(1, &m.quadIbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.quadIbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), (void*)offsetof(WorldVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), (void*)offsetof(WorldVertex, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldVertex), (void*)offsetof(WorldVertex, r));

  glGenVertexArrays(1, &m.vao2d);
  glBindVertexArray(m.vao2d);
  glGenBuffers(1, &m.vbo2d);
  glGenBuffers(1, &m.ibo2d);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo2d);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo2d);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, x));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, u));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, r));
  glBindVertexArray(0);
  return b;
}

const std::string& GLBackend::description() const { return impl_->description; }

void GLBackend::BeginFrame(int width, int height, float sceneScale, bool toWindow) {
  Impl& m = *impl_;
  m.width = std::max(1, width);
  m.height = std::max(1, height);
  m.finalFbo = toWindow ? 0 : m.frameTarget.Ensure(m.width, m.height, false, "the frame's");
  m.sceneScale = std::clamp(sceneScale, 0.25f, 1.0f);
  m.uploaded2D = nullptr;
  if (m.Smoothed()) m.smoothing.Target(m.SceneWidth(), m.SceneHeight());
  else if (m.ScaledScene()) m.EnsureSceneTarget();
  glBindFramebuffer(GL_FRAMEBUFFER, m.finalFbo);
  glViewport(0, 0, m.width, m.height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  // A scaled or smoothed scene is put over every pixel of the frame;
  // clearing it first would be one more full-screen pass for nothing.
  if (m.ScaledScene() || m.Smoothed()) return;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLBackend::DrawScene(const SceneFrame& frame, const PixelRect& open, const Batch2D& ui, size_t tints) {
  Impl& m = *impl_;
  // Kept maps first: a frame may hand over a map it hands over only once.
  if (frame.shadow.enabled && frame.shadow.version != m.shadowDrawnVersion && !frame.passes.empty())
    m.DrawShadowMap(frame.shadow);
  m.UploadAmbientOcclusion(frame.ambientOcclusion);
  if (open.empty()) {
    // Wholly under opaque UI: nothing of the scene would be seen.
    glBindFramebuffer(GL_FRAMEBUFFER, m.finalFbo);
    return;
  }
  const bool smoothed = m.Smoothed();
  const bool scaled = !smoothed && m.ScaledScene();
  GLuint target = scaled ? m.sceneTarget.framebuffer() : m.finalFbo;
  int targetWidth = scaled ? m.sceneTarget.width() : m.width;
  int targetHeight = scaled ? m.sceneTarget.height() : m.height;
  if (smoothed) {
    target = m.smoothing.Target(m.SceneWidth(), m.SceneHeight());
    targetWidth = m.smoothing.width();
    targetHeight = m.smoothing.height();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  if (scaled || smoothed) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, targetWidth, targetHeight);
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glBindBuffer(GL_ARRAY_BUFFER, m.instanceVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(frame.instances.size() * sizeof(InstanceData)), nullptr, GL_STREAM_DRAW);
  if (!frame.instances.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(frame.instances.size() * sizeof(InstanceData)), frame.instances.data());
  glBindVertexArray(m.quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(frame.quadVertices.size() * sizeof(WorldVertex)), frame.quadVertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(frame.quadIndices.size() * sizeof(uint32_t)),
               frame.quadIndices.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);

  m.SetOpen(open, targetWidth, targetHeight);
  glEnable(GL_SCISSOR_TEST);
  for (size_t k = 0; k < frame.passes.size(); ++k) {
    const CameraPass& pass = frame.passes[k];
    m.Viewport(pass.viewport, targetWidth, targetHeight);
    m.ClearPass(pass);
    // A pass drawn over this one after clearing only depth (the weapon's
    // camera) has its opaque part drawn first, nearer in a depth range of
    // its own: the depth test then spares every pixel of this pass that
    // the weapon hides, which drawing in camera order would shade for
    // nothing. Its see-through parts still come last, over this pass.
    const CameraPass* over = nullptr;
    if (k + 1 < frame.passes.size() && frame.passes[k + 1].clear == CameraClear::DepthOnly &&
        frame.passes[k + 1].viewport == pass.viewport)
      over = &frame.passes[k + 1];
    uint32_t overTransparent = 0;
    if (over) {
      glDepthRange(0, Impl::kOverDepth);
      overTransparent = m.DrawOpaque(frame, *over);
      glDepthRange(Impl::kOverDepth, 1);
    }
    m.DrawRest(frame, pass, m.DrawOpaque(frame, pass));
    if (over) {
      glDepthRange(0, Impl::kOverDepth);
      m.DrawRest(frame, *over, overTransparent);
      glDepthRange(0, 1);
      ++k;
    }
  }
  if (tints > 0 && scaled) {
    // Over the scene at its own lower resolution, within its open part.
    glViewport(0, 0, targetWidth, targetHeight);
    glScissor(m.openX0, m.openY0, m.openX1 - m.openX0, m.openY1 - m.openY0);
    m.Draw2DCommands(ui, 0, tints);
  }
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  // The stretch onto the frame is kept to the open part too (a blit
  // honours the scissor as a draw does).
  glScissor(open.x0, m.height - open.y1, open.width(), open.height());
  if (smoothed) {
    glBindFramebuffer(GL_FRAMEBUFFER, m.finalFbo);
    glViewport(0, 0, m.width, m.height);
    m.smoothing.Draw(m.skyVao);
  } else if (scaled) {
    // By nearest texel: one read where filtering takes four, over every
    // pixel of the frame (the edge-smoothing pass filters its own
    // stretch). Drawn rather than blitted: a software rasteriser's blit is
    // a draw of its own with more to it.
    glBindFramebuffer(GL_FRAMEBUFFER, m.finalFbo);
    glViewport(0, 0, m.width, m.height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(m.stretch.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.sceneTarget.color());
    glBindVertexArray(m.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }
  glDisable(GL_SCISSOR_TEST);
  // Unscaled, or smoothed (which would find other edges in a dimmed
  // scene), they are drawn over the frame.
  if (tints > 0 && !scaled) {
    glViewport(0, 0, m.width, m.height);
    m.Draw2DCommands(ui, 0, tints);
  }
}

void GLBackend::Draw2D(const Batch2D& batch, size_t firstCommand) {
  Impl& m = *impl_;
  if (firstCommand >= batch.commands().size()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, m.finalFbo);
  glViewport(0, 0, m.width, m.height);
  m.Draw2DCommands(batch, firstCommand, batch.commands().size());
  m.uploaded2D = nullptr;  // the batch is refilled before it is drawn again
}

void GLBackend::SetTextureFilter(bool trilinear, bool filterFar) {
  Impl& m = *impl_;
  if (m.trilinear == trilinear && m.filterFar == filterFar) return;
  m.trilinear = trilinear;
  m.filterFar = filterFar;
  for (auto& [pic, t] : m.textures) {
    if (!t.mipmapped) continue;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m.MipFilter());
  }
}

void GLBackend::SetSpecular(bool on) { impl_->specular = on; }
void GLBackend::SetEdgeSmoothing(bool on) { impl_->smoothEdges = on; }

void GLBackend::Finish() { glFinish(); }

void GLBackend::EndFrame(int maxInFlight) {
  Impl& m = *impl_;
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (fence) m.fences.push_back(fence);
  glFlush();
  WaitForFrames(std::max(1, maxInFlight));
}

void GLBackend::WaitForFrames(int maxInFlight) {
  Impl& m = *impl_;
  // Finished frames leave without waiting; then wait for the oldest until
  // few enough are queued.
  while (!m.fences.empty()) {
    const bool tooMany = int(m.fences.size()) > std::max(0, maxInFlight);
    const GLuint64 timeout = tooMany ? GLuint64(2'000'000'000) : 0;  // nanoseconds
    const GLenum r = glClientWaitSync(m.fences.front(), GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
    if (r == GL_TIMEOUT_EXPIRED && !tooMany) break;
    if (r == GL_TIMEOUT_EXPIRED) Log::Warning("Render: the GPU has not finished a frame in 2 s");
    glDeleteSync(m.fences.front());
    m.fences.pop_front();
  }
}

int GLBackend::framesInFlight() const {
  Impl& m = *impl_;
  while (!m.fences.empty() && glClientWaitSync(m.fences.front(), 0, 0) != GL_TIMEOUT_EXPIRED) {
    glDeleteSync(m.fences.front());
    m.fences.pop_front();
  }
  return int(m.fences.size());
}

bool GLBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& m = *impl_;
  if (!m.frameTarget.framebuffer() || m.finalFbo != m.frameTarget.framebuffer()) return false;
  width = m.width;
  height = m.height;
  rgba.resize(size_t(width) * size_t(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m.frameTarget.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows run bottom to top.
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[size_t(y) * row];
    uint8_t* b = &rgba[size_t(height - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
