#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/render/GLMeshShader.h"
#include "engine/render/Material.h"
#include "engine/render/RenderQuality.h"

using namespace engine;

namespace {

bool Defines(const GLMeshShaderKey& k, const char* name) {
  return k.Defines().find(std::string("#define ") + name + " ") != std::string::npos;
}

// The variant a textured, world-mapped batch with a normal map gets under a
// preset, as the backend builds it.
GLMeshShaderKey KeyUnder(GraphicsPreset preset, const Material& m, bool hasNormalMap) {
  const RenderQuality q = RenderQuality::For(preset);
  GLMeshShaderKey k;
  k.textured = !m.texture.empty();
  k.worldUV = m.world;
  k.unlit = m.unlit;
  k.shadow = q.shadows;
  k.SetSurface(m, q.specular, q.normalMaps && hasNormalMap);
  return k.Normalised();
}

TEST(GLMeshShaderKey, HighlightsAndNormalMapsAreBuiltOnlyWherePresetAndMaterialAskForThem) {
  Material metal;
  metal.texture = "Textures/Metal";
  metal.world = true;
  metal.roughness = 0.5f;
  Material plaster = metal;
  plaster.roughness = 1;
  Material glass;  // untextured: a highlight but nothing to map
  glass.roughness = 0.1f;
  Material flash = metal;
  flash.unlit = true;

  struct Case {
    GraphicsPreset preset;
    const Material* material;
    bool specular, normalMap;
  } cases[] = {
      {GraphicsPreset::Low, &metal, false, false},     {GraphicsPreset::Medium, &metal, false, false},
      {GraphicsPreset::High, &metal, true, true},      {GraphicsPreset::High, &plaster, false, true},
      {GraphicsPreset::High, &glass, true, false},     {GraphicsPreset::High, &flash, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PresetName(c.preset)) + " roughness " + std::to_string(c.material->roughness) +
                 (c.material->unlit ? " unlit" : "") + (c.material->texture.empty() ? " untextured" : ""));
    const GLMeshShaderKey k = KeyUnder(c.preset, *c.material, true);
    EXPECT_EQ(Defines(k, "SPECULAR"), c.specular);
    EXPECT_EQ(Defines(k, "NORMAL_MAP"), c.normalMap);
  }
  // A batch without a normal map never asks for the variant.
  EXPECT_FALSE(Defines(KeyUnder(GraphicsPreset::High, metal, false), "NORMAL_MAP"));
}

// Programs are kept by the packed key: two different variants sharing one
// would draw a batch with the other's shader.
TEST(GLMeshShaderKey, EveryDistinctVariantPacksToItsOwnNumber) {
  std::set<std::string> variants;
  std::set<uint32_t> packed;
  for (int bits = 0; bits < 1 << 9; ++bits)
    for (int fog = 0; fog <= 3; ++fog)
      for (int lights : {0, 1, 2, 4, 8}) {
        GLMeshShaderKey k;
        k.skinned = bits & 1;
        k.textured = bits & 2;
        k.worldUV = bits & 4;
        k.unlit = bits & 8;
        k.shadow = bits & 16;
        k.specular = bits & 32;
        k.normalMap = bits & 64;
        k.cutout = bits & 128;
        k.ambientOcclusion = bits & 256;
        k.fog = fog;
        k.lights = lights;
        k = k.Normalised();
        if (variants.insert(k.Defines()).second) {
          EXPECT_TRUE(packed.insert(k.Packed()).second) << k.Defines();
        }
      }
  EXPECT_EQ(variants.size(), packed.size());
}

}  // namespace
