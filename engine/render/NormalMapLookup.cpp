/*
 * Resolves each material to a normal map once and keeps the answer by the material's address, null
 * included, so a missing map is not searched for or reported again.
 */
#include "engine/render/NormalMapLookup.h"

#include "engine/core/Log.h"

namespace engine {

const Picture* NormalMapLookup::For(const Material& material) {
  if (!enabled_) return nullptr;
  auto it = found_.find(&material);
  if (it == found_.end()) it = found_.emplace(&material, Find(material)).first;
  return it->second;
}

const Picture* NormalMapLookup::Find(const Material& material) {
  // The normal map follows the texture's mapping; without one it has none.
  if (material.unlit || material.texture.empty()) return nullptr;
  const bool named = material.normal.has_value();
  const std::string path = named ? *material.normal : material.texture + "_Normal";
  if (path.empty()) return nullptr;
  // Asked before Get, which would log a warning and return a checker for a conventional name that
  // simply has no file.
  if (!pictures_.Has(path)) {
    if (named)
      Log::Warning("<color=orange>Material:</color> material \"" + material.name + "\" names the normal map \"" + path +
                   "\", which is not among the pictures; drawing it without");
    return nullptr;
  }
  const Picture& picture = pictures_.Get(path);
  // An unreadable file comes back as the checker, whose colours are not normals.
  return picture.missing ? nullptr : &picture;
}

}  // namespace engine
