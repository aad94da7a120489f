#pragma once
// What the renderer draws with, loaded on demand from the content folder:
// pictures, materials, meshes and fonts. CPU only: the GL backend keeps its
// own textures and buffers made from these.
#include <filesystem>

#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Picture.h"

namespace engine {

struct RenderAssets {
  explicit RenderAssets(const std::filesystem::path& contentDir)
      : pictures(contentDir), materials(contentDir), meshes(contentDir) {}
  PictureLibrary pictures;
  MaterialLibrary materials;
  MeshLibrary meshes;
  FontSet fonts;
};

}  // namespace engine
