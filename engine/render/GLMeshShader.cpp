#include "engine/render/GLMeshShader.h"

#include <algorithm>

namespace engine {

GLMeshShaderKey GLMeshShaderKey::Normalised() const {
  GLMeshShaderKey k = *this;
  if (!k.textured) k.worldUV = k.cutout = false;
  if (k.unlit) {
    k.shadow = false;
    k.lights = 0;
  }
  k.fog = std::clamp(k.fog, 0, 3);
  k.lights = LightSlots(k.lights);
  return k;
}

int GLMeshShaderKey::LightSlots(int count) {
  if (count <= 0) return 0;
  if (count <= 2) return count;
  return count <= 4 ? 4 : 8;
}

uint32_t GLMeshShaderKey::Packed() const {
  return uint32_t(skinned) | uint32_t(textured) << 1 | uint32_t(worldUV) << 2 | uint32_t(unlit) << 3 |
         uint32_t(shadow) << 4 | uint32_t(fog) << 5 | uint32_t(lights) << 8 |
         uint32_t(cutout) << 20;
}

std::string GLMeshShaderKey::Defines() const {
  std::string d;
  if (skinned) d += "#define SKINNED 1\n";
  if (textured) d += "#define TEXTURED 1\n";
  if (worldUV) d += "#define WORLD_UV 1\n";
  if (unlit) d += "#define UNLIT 1\n";
  if (shadow) d += "#define SHADOW 1\n";
  if (cutout) d += "#define CUTOUT 1\n";
  d += "#define FOG " + std::to_string(fog) + "\n";
  d += "#define LIGHTS " + std::to_string(lights) + "\n";
  return d;
}

const char* MeshVertexShader() {
  return R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
#ifdef SKINNED
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aJoints;
layout(location = 5) in vec4 aWeights;
uniform mat4 uModel;
uniform vec4 uColor;
uniform mat4 uJoints[48];
out vec4 vColor;
#else
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
// One colour per instance: not interpolated across the triangle.
flat out vec4 vColor;
#endif
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
#ifndef UNLIT
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
// The sky's and the sun's light, per vertex: the map's faces are flat, so
// a pixel would find the same. The shadow and point lights stay per pixel.
out vec3 vAmbient;
out vec3 vSun;
#endif
#ifdef SHADOW
uniform mat4 uShadowMat;
uniform float uShadowOffset;
// Affine in the position, so interpolated it is exact.
out vec4 vShadow;
#endif
vec3 Linear(vec3 c) { return c * c; }
void main() {
#ifdef SKINNED
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
              aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
  vec4 w = uModel * (skin * vec4(aPos, 1.0));
  vNormal = mat3(uModel) * (mat3(skin) * aNormal);
  vColor = uColor * aColor;
#else
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
  vNormal = mat3(m) * aNormal;
  vColor = iColor;
#endif
  vWorld = w.xyz;
  vUV = aUV;
#ifndef UNLIT
  vec3 n = normalize(vNormal);
  vAmbient = Linear(mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5));
  vSun = uSunColor * max(dot(n, -uSunDir), 0.0);
#endif
#ifdef SHADOW
  vShadow = uShadowMat * vec4(w.xyz + n * uShadowOffset, 1.0);
#endif
  gl_Position = uViewProj * w;
}
)";
}

const char* MeshFragmentShader() {
  return R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
#ifdef SKINNED
in vec4 vColor;
#else
flat in vec4 vColor;
#endif
out vec4 fragColor;
#ifdef TEXTURED
uniform sampler2D uTex;
uniform vec2 uTiling;
uniform vec2 uScroll;
uniform float uTime;
#endif
#ifndef UNLIT
in vec3 vAmbient;
in vec3 vSun;
#endif
#ifdef SHADOW
uniform highp sampler2DShadow uShadowMap;
in vec4 vShadow;
#endif
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];
uniform vec4 uLightColor[LIGHTS];
uniform vec4 uLightSpot[LIGHTS];
#endif
#if FOG > 0
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
#endif
// Light adds up in linear space; colours come and go through a gamma of 2
// (a square and a root are cheap on a software rasteriser, a pow is not).
vec3 Linear(vec3 c) { return c * c; }
// A soft shoulder above 0.8 instead of a hard clip, so a sunlit pale wall
// keeps its texture; rising at slope 1 and levelling off at 1.0.
vec3 ToneMap(vec3 c) {
  vec3 over = max(c - 0.8, 0.0);
  return min(c, 0.8) + over / (1.0 + 5.0 * over);
}
void main() {
  vec4 albedo = vColor;
#ifdef TEXTURED
#ifdef WORLD_UV
  vec3 an = abs(vNormal);
  vec2 p = an.y >= max(an.x, an.z) ? vWorld.xz : (an.x >= an.z ? vWorld.zy : vWorld.xy);
  vec2 uv = p * uTiling;
#else
  vec2 uv = vUV * uTiling;
#endif
  albedo *= texture(uTex, uv + uScroll * uTime);
#endif
#ifdef CUTOUT
  // Holes in leaves and fences; what stays is opaque.
  if (albedo.a < 0.5) discard;
  albedo.a = 1.0;
#endif
  vec3 c = albedo.rgb;
#ifndef UNLIT
  c = Linear(c);
  vec3 sun = vSun;
#ifdef SHADOW
  vec3 s = vShadow.xyz;
  if (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0) sun *= texture(uShadowMap, s);
#endif
  vec3 light = vAmbient + sun;
#if LIGHTS > 0
  vec3 n = normalize(vNormal);
  for (int i = 0; i < LIGHTS; ++i) {
    vec3 d = uLightPos[i].xyz - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float att = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
    att *= att;
    if (uLightColor[i].w > 0.5) {
      float cd = dot(-l, uLightSpot[i].xyz);
      att *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.25), cd);
    }
    light += uLightColor[i].rgb * max(dot(n, l), 0.0) * att;
  }
#endif
  c = sqrt(ToneMap(c * light));
#endif
#if FOG > 0
  float d = length(vWorld - uCamPos);
#if FOG == 1
  float f = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
#elif FOG == 2
  float f = exp(-uFogParams.x * d);
#else
  float k = uFogParams.x * d;
  float f = exp(-k * k);
#endif
  c = mix(uFogColor, c, f);
#endif
  fragColor = vec4(c, albedo.a);
}
)";
}

}  // namespace engine
