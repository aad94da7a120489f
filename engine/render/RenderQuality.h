#pragma once
// How much a frame may cost: the graphics presets players pick. A software
// rasteriser (and a cheap phone) pays per pixel, so the presets trade the 3D
// scene's resolution, the sun's shadow, the number of point lights an
// object sums, the texture filtering and the baked sky light. The UI is
// always drawn at the full resolution, so text stays sharp whatever the
// scene's scale.
#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

enum class GraphicsPreset { Low = 0, Medium = 1, High = 2 };

struct RenderQuality {
  float renderScale = 1;  // share of the frame's width and height the 3D scene is drawn at, then upscaled
  bool shadows = true;    // the sun's kept shadow map
  int maxLights = 8;      // point and spot lights an object sums, of those that reach it
  bool trilinear = true;  // textures blend two mipmap levels; off: the nearer level only
  // Textures seen from afar blend four texels of their level; off: the
  // nearest one. A software rasteriser on some processors pays most of a
  // pixel's cost in those reads; textures seen up close are still blended.
  bool filterFar = true;
  // The surface look, paid per pixel: the sun's highlight on materials below
  // full roughness, normal maps, and an edge-smoothing pass over the scene.
  bool specular = true;
  bool normalMaps = true;
  bool fxaa = true;
  // Opaque triangles a frame may draw before small detail (renderers with a
  // draw distance) is left out, farthest first; 0: no limit.
  size_t triangleBudget = 0;
  float detailDistance = 1;  // share of the content's detail and draw distances kept
  bool ambientOcclusion = true;  // the baked sky light of the static geometry, one lookup per pixel

  static RenderQuality For(GraphicsPreset preset);
};

const char* PresetName(GraphicsPreset preset);
// "low", "medium", "high" in any case; nothing for other words.
std::optional<GraphicsPreset> ParsePreset(std::string_view name);

}  // namespace engine
