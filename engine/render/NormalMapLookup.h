#pragma once
// Which normal map a material's surface is lit with: the one it names, or
// by convention its texture's "<texture>_Normal" picture when that ships.
// Found once per material and kept; a texture without a normal map simply
// has none, and a named one that is missing is reported once.
#include <unordered_map>

#include "engine/render/Material.h"
#include "engine/render/Picture.h"

namespace engine {

class NormalMapLookup {
 public:
  explicit NormalMapLookup(PictureLibrary& pictures) : pictures_(pictures) {}
  // Off, nothing is looked up or loaded (presets that light per vertex).
  void SetEnabled(bool on) { enabled_ = on; }
  // Null: no normal map for this material (or lookups are off).
  const Picture* For(const Material& material);

 private:
  const Picture* Find(const Material& material);
  PictureLibrary& pictures_;
  bool enabled_ = true;
  std::unordered_map<const Material*, const Picture*> found_;
};

}  // namespace engine
