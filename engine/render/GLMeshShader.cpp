/*
 * Chooses among variants of one mesh shader and supplies their GLSL source. A key of switches and
 * counts is filled in, reduced by Normalised to a form in which settings that cannot matter are
 * off, then turned into a number by Packed and into preprocessor lines by Defines. Those lines go
 * in front of the fixed vertex and fragment sources, whose #ifdef blocks they select, and both
 * stages need the same lines or their varyings will not match. Packed and Defines take the fields
 * as they stand, so normalising comes first. A new switch has to be added to both, or two
 * different shaders would share one number.
 */
#include "engine/render/GLMeshShader.h"

#include <algorithm>

#include "engine/render/Material.h"

namespace engine {

// Works on a copy, so the caller's key stays as asked for. Settings that lead to the same shader
// end up as equal keys: an unlit key with three lights becomes the same as one with none.
// Normalising twice changes nothing further.
GLMeshShaderKey GLMeshShaderKey::Normalised() const {
  GLMeshShaderKey k = *this;
  if (!k.skinned) k.twoJoints = false;
  // These three depend on the texture: the fragment shader declares the coordinates `st`, which
  // the normal map is read at, only under TEXTURED, so NORMAL_MAP without it would not compile.
  if (!k.textured) k.worldUV = k.cutout = k.normalMap = false;
  // The vertex shader computes the unit normal `n` only when lit, and the shadow and sky-light
  // lookups both offset along it, so SHADOW or AO together with UNLIT would not compile.
  if (k.unlit) {
    k.shadow = false;
    k.lights = 0;
    k.specular = k.normalMap = false;
    k.ambientOcclusion = false;
  }
  // Packed gives fog two bits. Unclamped, a fog of 8 would become 8 << 5 = 256, the same bit as
  // one light.
  k.fog = std::clamp(k.fog, 0, 3);
  k.lights = LightSlots(k.lights);
  return k;
}

// Fills only the two fields that follow from the surface. Whether they can apply, given texture
// and lighting, is settled later by Normalised, so call this before it.
void GLMeshShaderKey::SetSurface(const Material& material, bool specularOn, bool normalMapped) {
  specular = specularOn && material.roughness < 1;
  normalMap = normalMapped;
}

// Rounds up to 0, 1, 2, 4 or 8 so that few variants are compiled: 3 lights take the 4-slot shader,
// 5 take the 8-slot one, and more than 8 still get 8. The shader loops over every slot, so a spare
// one must be filled with values that add nothing, such as a black colour and a non-zero range.
int GLMeshShaderKey::LightSlots(int count) {
  if (count <= 0) return 0;
  if (count <= 2) return count;
  return count <= 4 ? 4 : 8;
}

// Distinct for distinct normalised keys: fog (0 to 3) fills bits 5 and 6, lights (0 to 8) bits 8
// to 11, and each switch has a bit of its own. Textured with fog 2 and 4 lights gives 2 + 64 +
// 1024 = 1090.
uint32_t GLMeshShaderKey::Packed() const {
  return uint32_t(skinned) | uint32_t(textured) << 1 | uint32_t(worldUV) << 2 | uint32_t(unlit) << 3 |
         uint32_t(shadow) << 4 | uint32_t(fog) << 5 | uint32_t(lights) << 8 |
         uint32_t(specular) << 16 | uint32_t(normalMap) << 17 | uint32_t(cutout) << 20 | uint32_t(ambientOcclusion) << 25 | uint32_t(twoJoints) << 26;
}

std::string GLMeshShaderKey::Defines() const {
  std::string d;
  if (skinned) d += "#define SKINNED 1\n";
  if (twoJoints) d += "#define TWO_JOINTS 1\n";
  if (textured) d += "#define TEXTURED 1\n";
  if (worldUV) d += "#define WORLD_UV 1\n";
  if (unlit) d += "#define UNLIT 1\n";
  if (shadow) d += "#define SHADOW 1\n";
  if (cutout) d += "#define CUTOUT 1\n";
  if (specular) d += "#define SPECULAR 1\n";
  if (normalMap) d += "#define NORMAL_MAP 1\n";
  if (ambientOcclusion) d += "#define AO 1\n";
  // FOG and LIGHTS are written even when 0, because the shaders compare them with #if, and GLSL
  // does not read an undefined name there as 0 the way C does.
  d += "#define FOG " + std::to_string(fog) + "\n";
  d += "#define LIGHTS " + std::to_string(lights) + "\n";
  return d;
}

// Attribute locations 3 to 5 mean colour, joints and weights when skinned, but matrix columns when
// instanced, so the vertex array bound must suit the variant. Skinned meshes take one model matrix
// from a uniform and at most 48 joints. The weights are not rescaled: with TWO_JOINTS the first
// two must already sum to 1.
const char* MeshVertexShader() {
  // The ambient colours are squared to linear here, while the sun's colour is used as given and so
  // must already be linear. uSunDir points the way the light travels and must be of unit length.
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
// A cutout batch's depth pass and its shading pass compare depths for
// equality, across two programs.
invariant gl_Position;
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
#ifdef AO
// The baked sky light's map: x,z of its corner, 1 / its size; looked up a
// little out along the normal, so a wall's face reads the ground beside it
// rather than the wall's own column.
uniform vec4 uAORect;
uniform float uAOOffset;
out vec2 vAOUV;
#endif
vec3 Linear(vec3 c) { return c * c; }
void main() {
#ifdef SKINNED
  // Each slot is four reads of a joint array indexed per vertex, which a
  // software rasteriser gathers lane by lane: meshes that use two slots
  // read two.
  mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)];
#ifndef TWO_JOINTS
  skin += aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
#endif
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
#ifdef AO
  vAOUV = (w.xz + n.xz * uAOOffset - uAORect.xy) * uAORect.zw;
#endif
  gl_Position = uViewProj * w;
}
)";
}

// Lit colour is squared, multiplied by the summed light, tone mapped and rooted again; unlit
// colour skips all of that. Fog is mixed in last, after the root, so its colour is a display
// colour. Shadow dims only the sun and its highlight, and baked occlusion only the ambient. Points
// outside the shadow map count as lit. There is no precision statement, so on GLES the text in
// front must supply one.
const char* MeshFragmentShader() {
  // Worked values: ToneMap takes 1.0 to 0.8 + 0.2 / 2 = 0.9. A light at half its range
  // (uLightPos.w) keeps 0.5 squared, 0.25. A colour w above 0.5 marks a spotlight, whose
  // uLightSpot.w is the cosine at its rim: with 0.8 it reaches full strength at 0.85. Linear fog
  // from 10 to 50 leaves half the colour at 30. Under WORLD_UV, the axes chosen for t and b must
  // stay the ones `p` is taken from, or bumps would lean the wrong way.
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
#ifdef AO
// r contact occlusion, g standing height, b cover height, a cover amount
// (AmbientOcclusionMap, whose SkyAt is this on the CPU).
uniform sampler2D uAOMap;
uniform vec2 uAOHeight;  // world y of a height of 0, metres of a height of 1
uniform vec3 uAOShape;   // 1 / contact fade height, sharpness under cover, cover darkening
in vec2 vAOUV;
float SkyShare() {
  vec4 ao = texture(uAOMap, vAOUV);
  float above = clamp((vWorld.y - uAOHeight.x - ao.g * uAOHeight.y) * uAOShape.x, 0.0, 1.0);
  float under = clamp((uAOHeight.x + ao.b * uAOHeight.y - vWorld.y) * uAOShape.y + 1.0, 0.0, 1.0);
  return (1.0 - ao.r * (1.0 - above) * (1.0 - above)) * (1.0 - uAOShape.z * ao.a * under);
}
#endif
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];
uniform vec4 uLightColor[LIGHTS];
uniform vec4 uLightSpot[LIGHTS];
#endif
#if FOG > 0 || defined(SPECULAR)
uniform vec3 uCamPos;
#endif
#if FOG > 0
uniform vec3 uFogColor;
uniform vec3 uFogParams;
#endif
#if defined(SPECULAR) || defined(NORMAL_MAP)
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#endif
#ifdef NORMAL_MAP
uniform sampler2D uNormalMap;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
// The normal map's x and y lean the normal along the directions its u and
// v grow on the surface (t and b, not unit length), z keeps it.
vec3 Bent(vec3 n, vec3 t, vec3 b, vec2 st) {
  vec3 m = texture(uNormalMap, st).xyz * 2.0 - 1.0;
  return normalize(m.x * t + m.y * b + m.z * n);
}
#endif
#ifdef SPECULAR
// x: the lobe's sharpness (an exponent, times log2 e), y: the height that
// keeps its energy as it narrows, z: metal.
uniform vec3 uSpecular;
// The sun's highlight, Blinn-Phong with a normalised lobe; the lobe's power
// is taken as an exponential around its peak (one exp2, where a pow is two
// transcendental calls), and reflectance rises toward grazing angles.
vec3 Highlight(vec3 n, vec3 base) {
  vec3 v = normalize(uCamPos - vWorld);
  vec3 l = -uSunDir;
  vec3 h = normalize(l + v);
  float lobe = exp2(uSpecular.x * (max(dot(n, h), 0.0) - 1.0)) * uSpecular.y * max(dot(n, l), 0.0);
  float g = 1.0 - max(dot(v, h), 0.0);
  float g2 = g * g;
  vec3 f0 = mix(vec3(0.04), base, uSpecular.z);
  return (f0 + (1.0 - f0) * (g2 * g2 * g)) * (lobe * uSunColor);
}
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
  bool upward = an.y >= max(an.x, an.z);  // a floor or a ceiling
  vec2 p = upward ? vWorld.xz : (an.x >= an.z ? vWorld.zy : vWorld.xy);
  vec2 uv = p * uTiling;
#else
  vec2 uv = vUV * uTiling;
#endif
  vec2 st = uv + uScroll * uTime;
  albedo *= texture(uTex, st);
#endif
#ifdef CUTOUT
  // Holes in leaves and fences; what stays is opaque.
  if (albedo.a < 0.5) discard;
  albedo.a = 1.0;
#endif
  vec3 c = albedo.rgb;
  float alpha = albedo.a;
#ifndef UNLIT
  c = Linear(c);
  vec3 sun = vSun;
  vec3 ambient = vAmbient;
  vec3 n = normalize(vNormal);
#ifdef NORMAL_MAP
#ifdef WORLD_UV
  // Mapped along the face's main axis: u and v grow along two world axes,
  // laid onto the surface.
  vec3 t = upward || an.x < an.z ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 0.0, 1.0);
  vec3 b = upward ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
  t -= n * dot(n, t);
  b -= n * dot(n, b);
#else
  // Mapped by the mesh's own coordinates: the frame follows from how the
  // position and the coordinates change across the pixel, so meshes need no
  // tangents of their own.
  vec3 dpx = dFdx(vWorld), dpy = dFdy(vWorld);
  vec2 dsx = dFdx(st), dsy = dFdy(st);
  vec3 rx = cross(dpy, n), ry = cross(n, dpx);
  vec3 t = rx * dsx.x + ry * dsy.x;
  vec3 b = rx * dsx.y + ry * dsy.y;
  // The frame's scale drops out; its sign must not, or a mirrored view
  // (or mesh) would light the bumps from the wrong side.
  float k = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-24)) * sign(dot(dpx, rx));
  t *= k;
  b *= k;
#endif
  float faceToSun = dot(n, -uSunDir);
  n = Bent(n, t, b, st);
  // The sun and the sky per pixel on the bent normal; a bump on a face
  // turned away from the sun stays dark.
  sun = uSunColor * (max(dot(n, -uSunDir), 0.0) * clamp(faceToSun * 4.0, 0.0, 1.0));
  ambient = Linear(mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5));
#endif
  float shade = 1.0;
#ifdef SHADOW
  vec3 s = vShadow.xyz;
  if (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0) shade = texture(uShadowMap, s);
#endif
#ifdef AO
  ambient *= SkyShare();
#endif
  vec3 light = ambient + sun * shade;
#if LIGHTS > 0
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
#ifdef SPECULAR
  vec3 glint = Highlight(n, c) * shade;
  c = c * light + glint;
  // A highlight on glass or water is reflected light, not seen through.
  alpha = min(1.0, alpha + dot(glint, vec3(0.3, 0.59, 0.11)));
#else
  c *= light;
#endif
  c = sqrt(ToneMap(c));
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
  fragColor = vec4(c, alpha);
}
)";
}

// Lays down depth for cutouts, dropping the same holes as the shading pass so that its equality
// test on depth finds a match. It looks only at the texture's alpha at the tiled mesh coordinates,
// so the two agree when the instance colour's alpha is 1, the texture does not scroll and WORLD_UV
// is off. With a colour alpha of 0.5, a texel of 0.6 is kept here but comes to 0.3 and is dropped
// there.
const char* CutoutDepthFragmentShader() {
  return R"(
in vec2 vUV;
uniform sampler2D uTex;
uniform vec2 uTiling;
out vec4 fragColor;
void main() {
  if (texture(uTex, vUV * uTiling).a < 0.5) discard;
  fragColor = vec4(1.0);
}
)";
}

}  // namespace engine
