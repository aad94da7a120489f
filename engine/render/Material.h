#pragma once
// Materials by name, from content/materials.json:
//
//   { "materials": {
//       "Concrete": { "color": "#9A9A96", "texture": "Textures/Concrete",
//                     "tint": "#FFFFFF", "tiling": [4, 4] },
//       "Glass":    { "color": "#A0C8FF60", "transparent": true },
//       "Muzzle":   { "color": "#FFD080", "unlit": true },
//       "Grass":    { "texture": "Textures/Grass", "world": true,
//                     "tiling": [0.25, 0.25] } } }
//
// A "world" material is mapped by world position along the face's main
// axis, `tiling` then counting repeats per metre: boxes scaled to any size
// keep one texel density, which the map's stretched blocks need. "scroll"
// moves the mapping in repeats per second (water).
// "Concrete" finds "Materials/Concrete" and the other way round.
// An untextured material draws in `color`; a textured one draws its picture
// multiplied by `tint`.
//
// The surface's look under the sun, both optional:
//   "roughness": 0..1, default 1. Below 1 the sun leaves a highlight, the
//     smaller and brighter the lower the value (0.1 glass and still water,
//     0.5 worn metal); 1 is matte and costs nothing extra.
//   "metal": 0..1, default 0. How far the highlight takes the albedo's
//     colour instead of a faint white one; the diffuse colour stays, so a
//     metal with nothing around it to reflect still reads.
//   "normal": a normal map's picture path. Left out, "<texture>_Normal" is
//     used when that picture ships (and silently none when it does not);
//     "" turns normal mapping off for the material. Only presets that light
//     per pixel read it. An unknown name is logged once (with the file) and
// drawn in a loud magenta so the mistake shows.
// A "cutout" material (leaves, fences) drops the texels whose alpha is below
// one half: drawn with the opaque batches, depth-written and unsorted, so
// foliage costs neither blending nor a sort, and it casts holed shadows.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

struct Material {
  std::string name;
  Color color{0.7f, 0.7f, 0.7f, 1};
  std::string texture;  // picture path; empty: none
  Color tint{1, 1, 1, 1};
  Vec2 tiling{1, 1};
  Vec2 scroll{0, 0};
  bool world = false;
  float roughness = 1;
  float metal = 0;
  std::optional<std::string> normal;  // none: by the texture's name; "": no normal map
  bool unlit = false;
  bool transparent = false;
  bool cutout = false;
  bool fallback = false;
  uint32_t id = 0;  // stable order for sorting draws

  Color Albedo() const { return texture.empty() ? color : tint; }
};

class MaterialLibrary {
 public:
  explicit MaterialLibrary(std::filesystem::path contentDir);
  // Parses a materials document (tests); `file` names it in messages.
  bool LoadText(const std::string& text, const std::string& file);
  const Material& Get(std::string_view name);
  bool Has(std::string_view name) const { return materials_.count(std::string(name)) != 0; }
  const Material& Fallback() const { return *fallback_; }

 private:
  Material& Add(std::string name);
  std::string file_;
  std::unordered_map<std::string, std::unique_ptr<Material>> materials_;
  std::unordered_map<std::string, bool> reported_;
  std::unique_ptr<Material> fallback_;
  uint32_t nextId_ = 1;
};

}  // namespace engine
