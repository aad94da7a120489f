#pragma once
// The lit mesh shader, static and skinned, as one source specialised by
// defines. A software rasteriser runs both sides of every branch on a
// uniform, so a texture lookup, the shadow map's taps, three fog curves and
// an eight-light loop would cost every pixel whether used or not; each
// batch instead gets the program built for just what it uses. Programs are
// compiled on first use and kept.
#include <cstdint>
#include <string>

namespace engine {

struct Material;

struct GLMeshShaderKey {
  bool skinned = false;
  bool twoJoints = false;  // skinned vertices lean on their first two joint slots only
  bool textured = false;
  bool worldUV = false;  // mapped by world position along the face's main axis
  bool unlit = false;
  bool shadow = false;  // reads the sun's kept shadow map
  int fog = 0;          // 0 none, 1 linear, 2 exponential, 3 squared exponential
  int lights = 0;       // point and spot lights summed, one of LightSlots()'s sizes
  bool cutout = false;  // texels under half alpha are dropped (leaves, fences)
  // The surface's look, per pixel: the sun's highlight (a material below
  // full roughness) and a normal map bending the sun's and the lamps' light.
  bool specular = false;
  bool normalMap = false;
  bool ambientOcclusion = false;  // scales the sky's light by the baked map, per pixel

  // The material's look where the preset draws it: its highlight unless it
  // is fully rough, its normal map when the batch carries one.
  void SetSurface(const Material& material, bool specularOn, bool normalMapped);
  // Drops what a variant cannot use (an unlit one has no light, shadow or
  // highlight, an untextured one no mapping or normal map), so equal
  // shaders share one key.
  GLMeshShaderKey Normalised() const;
  uint32_t Packed() const;
  // The light arrays' size for `count` lights: 0, 1, 2, 4 or 8, so a few
  // programs serve every count.
  static int LightSlots(int count);

  std::string Defines() const;
};

const char* MeshVertexShader();
const char* MeshFragmentShader();
// With the mesh vertex shader: writes the depth of a cutout batch's solid
// texels and nothing else. Its discard keeps the rasteriser from testing
// depth before the shader, so it is kept to one texture read; the batch is
// then shaded by the plain variant against that depth, tested early.
const char* CutoutDepthFragmentShader();

}  // namespace engine
