/*
 * Checks the baked map that darkens ambient light beside geometry and under roofs, first on
 * hand-fed boxes and then through the frame builder. A bake runs Begin with the scene's bounds,
 * AddTriangle for the geometry, then Finish; after that At reads the stored values over one x, z
 * point, and SkyAt gives the share of open sky at a point in space, 1 being fully open. The last
 * two tests let Build drive this from the scene's renderers and read the map, its version and the
 * batches from the frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "RenderTestSupport.h"
#include "engine/render/AmbientOcclusionMap.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SceneFrame.h"

using namespace engine;

namespace {

// The twelve triangles of an axis-aligned box, each with its outward
// normal's y, as the scene's gatherer hands them over.
void AddBox(AmbientOcclusionMap& map, Vec3 lo, Vec3 hi) {
  // Corners 0 to 3 ring the bottom and 4 to 7 the top in the same order, so corner i + 4 stands
  // right above corner i.
  const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                     {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  struct Face {
    int a, b, d, e;
    float up;
  };
  // The index order does not wind consistently outward (the top and bottom rings turn the same
  // way), so each face's up value has to be given beside its corners.
  const Face faces[6] = {{0, 1, 2, 3, -1}, {4, 5, 6, 7, 1}, {0, 1, 5, 4, 0},
                         {3, 2, 6, 7, 0},  {0, 3, 7, 4, 0}, {1, 2, 6, 5, 0}};
  for (const Face& f : faces) {
    // The quad is split along its a-d diagonal; both halves share one up value because the face is
    // flat.
    map.AddTriangle(c[f.a], c[f.b], c[f.d], f.up);
    map.AddTriangle(c[f.a], c[f.d], c[f.e], f.up);
  }
}

// A 40 m square of ground, its top at y = 0, and what stands on it.
struct Field {
  AmbientOcclusionMap map;
  std::vector<std::pair<Vec3, Vec3>> boxes{{{-20, -2, -20}, {20, 0, 20}}};
  void Add(Vec3 lo, Vec3 hi) { boxes.push_back({lo, hi}); }
  // Begin needs the bounds before the first triangle, so the boxes are collected first and walked
  // twice. Calling this again after another Add bakes the whole field afresh into the same map.
  void Bake() {
    Vec3 lo(1e9f), hi(-1e9f);
    for (auto& [a, b] : boxes) {
      lo = glm::min(lo, a);
      hi = glm::max(hi, b);
    }
    map.Begin(lo, hi, "Field");
    for (auto& [a, b] : boxes) AddBox(map, a, b);
    map.Finish();
  }
};

TEST(AmbientOcclusionMap, TheFootOfABoxIsDarkItsTopAndTheOpenFieldAreNot) {
  Field f;
  f.Add({-1, 0, -1}, {1, 2, 1});  // a 2 m block, its faces on texel edges
  f.Bake();
  ASSERT_FALSE(f.map.empty());
  EXPECT_FLOAT_EQ(f.map.texel(), AmbientOcclusionMap::kTexel);

  const auto beside = f.map.At(1.25f, 0.25f);  // the texel against the block's +X face
  EXPECT_GT(beside.contact, 0.2f);
  EXPECT_NEAR(beside.standing, 0.0f, 0.1f);
  const auto far = f.map.At(12.25f, 0.25f);
  EXPECT_EQ(far.contact, 0.0f);
  const auto block = f.map.At(0.25f, 0.25f);
  EXPECT_NEAR(block.standing, 2.0f, 0.1f) << "the block is what one stands on there";
  EXPECT_EQ(block.contact, 0.0f) << "nothing around the block's top rises above it";
  EXPECT_EQ(block.cover, -std::numeric_limits<float>::infinity()) << "a block's bottom on the ground is no roof";

  // 0.3 m from the block's face at x = 1 and 5 cm off the ground, where the block hides much of
  // the sky.
  const float foot = f.map.SkyAt({1.3f, 0.05f, 0.0f});
  EXPECT_LT(foot, 0.85f);
  EXPECT_GT(f.map.SkyAt({1.3f, 1.8f, 0.0f}), foot) << "fading out up the face";
  EXPECT_FLOAT_EQ(f.map.SkyAt({12.0f, 0.05f, 3.0f}), 1.0f);
  EXPECT_FLOAT_EQ(f.map.SkyAt({0.0f, 2.0f, 0.0f}), 1.0f) << "the block's top sees the whole sky";
  // Corners hide more of the sky than the middle of a face.
  f.Add({1, 0, -1}, {3, 2, -0.5f});
  f.Bake();
  // The new box's side at z = -0.5 and the block's at x = 1 are each 0.25 m from this point, so it
  // sits in a corner. The earlier reading had one such wall, and being a copy it outlives the
  // second bake.
  EXPECT_GT(f.map.At(1.25f, -0.25f).contact, beside.contact);
}

TEST(AmbientOcclusionMap, UnderARoofIsCoveredBelowItsHeightWhateverStandsInside) {
  Field f;
  for (float x : {-4.0f, 3.8f}) f.Add({x, 0, -4}, {x + 0.2f, 3, 4});  // two walls
  f.Add({-4, 3, -4}, {4, 3.3f, 4});                                   // the roof slab
  f.Add({-1, 0.7f, -1}, {1, 0.8f, 1});                                // a table top under it
  f.Bake();

  // 2.25 m in from the roof's edges at x = -4 and z = 4; the reading at x = -3.75 below is just
  // 0.25 m in, so its cover must be weaker.
  const auto inside = f.map.At(-1.75f, 1.75f);
  EXPECT_NEAR(inside.cover, 3.0f, 0.1f);
  EXPECT_GT(inside.coverAmount, 0.9f);
  // Two undersides hang over the ground here, the table's at 0.7 and the roof's at 3, and cover
  // must report the roof's.
  EXPECT_NEAR(f.map.At(0.25f, 0.25f).cover, 3.0f, 0.1f) << "the table does not hide the roof above it";
  EXPECT_LT(f.map.At(-3.75f, 1.75f).coverAmount, inside.coverAmount) << "less cover near the open sides";

  const float room = f.map.SkyAt({-2.0f, 1.0f, 2.0f});
  EXPECT_LT(room, 0.6f);
  EXPECT_GT(room, 0.15f) << "darker, not black";
  EXPECT_LT(f.map.SkyAt({0.0f, 1.2f, 0.0f}), 0.6f) << "above the table, still under the roof";
  EXPECT_GT(f.map.SkyAt({-2.0f, 3.4f, 2.0f}), 0.95f) << "on the roof";
  EXPECT_FLOAT_EQ(f.map.SkyAt({-2.0f, 1.0f, 12.0f}), 1.0f) << "out in the field";
  EXPECT_EQ(f.map.At(-2.25f, 12.25f).cover, -std::numeric_limits<float>::infinity());
}

TEST(AmbientOcclusionMap, EmptyDegenerateAndHugeScenesGiveAnOpenMapWithoutFailing) {
  AmbientOcclusionMap empty;
  empty.Begin(Vec3(1e30f), Vec3(-1e30f), "Nothing");  // what no caster gives
  empty.Finish();
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.width() * empty.height(), 1);
  // A single texel gives a size of 4, so the array holds four values per texel.
  EXPECT_EQ(empty.texels().size(), 4u);
  EXPECT_FLOAT_EQ(empty.SkyAt({0, 0, 0}), 1.0f);

  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  AmbientOcclusionMap broken;
  // Bounds that are not finite must fall back to the one-texel map, and the triangles that follow
  // must not bring a NaN into the result.
  broken.Begin(Vec3(-inf, 0, 0), Vec3(nan), "Broken");
  AddBox(broken, {-1, 0, -1}, {1, 1, 1});
  broken.AddTriangle({nan, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1);
  broken.Finish();
  EXPECT_EQ(broken.width() * broken.height(), 1);
  EXPECT_FALSE(std::isnan(broken.SkyAt({0, 0.1f, 0})));

  // Capturing starts before Begin, so the count at the end covers what the whole bake logs about
  // this scene.
  rendertest::LogCapture log;
  AmbientOcclusionMap huge;
  huge.Begin({-1e7f, -5, -20}, {1e7f, 4e6f, 20}, "Endless Plain");
  EXPECT_TRUE(huge.clamped());
  EXPECT_LE(huge.width(), AmbientOcclusionMap::kMaxTexels);
  EXPECT_LE(huge.height(), AmbientOcclusionMap::kMaxTexels);
  EXPECT_LE(huge.heightSpan(), AmbientOcclusionMap::kMaxSpan);
  AddBox(huge, {-1e7f, -5, -20}, {1e7f, 0, 20});  // triangles far past the map's edge
  AddBox(huge, {-1, 0, -1}, {1, 4e6f, 1});
  huge.Finish();
  EXPECT_LT(huge.SkyAt({1.6f, 0.05f, 0}), 1.0f) << "what is inside the kept extent still counts";
  EXPECT_EQ(log.Count("Endless Plain"), 1) << "one line naming the scene";
}

// The map the frame builder bakes: from the same renderers the sun's shadow
// map draws, kept while they stay, baked again when one goes.
TEST(AmbientOcclusionMap, TheFrameBakesItFromTheShadowCastersAndKeepsIt) {
  rendertest::FrameSetup f{"aomap"};
  f.Start(R"({ "materials": { "Stone": { "color": "#808080" } } })");
  const auto add = [&](Vec3 at, Vec3 scale, bool casts) {
    Node* n = f.world->Add("Block");
    auto* r = n->AddComponent<MeshRenderer>();
    r->material = "Stone";
    r->castShadows = casts;
    n->SetPosition(at);
    n->SetLocalScale(scale);
    return r;
  };
  f.builder->Build(*f.world->scene, 1, f.frame);
  ASSERT_TRUE(f.frame.ambientOcclusion.enabled);
  EXPECT_TRUE(f.frame.ambientOcclusion.map->empty()) << "no static geometry: an open map";

  add({0, -1, 0}, {40, 2, 40}, true);                     // ground
  MeshRenderer* wall = add({0, 1.5f, 0}, {1, 3, 6}, true);
  // Its face is at x = -5.5, so the point at -5.3 is as close to it as the point at 0.7 is to the
  // wall's face at 0.5. The first must stay fully open while the second darkens.
  add({-6, 1.5f, 0}, {1, 3, 6}, false);                   // a moving panel: not in the map
  f.builder->Build(*f.world->scene, 1, f.frame);
  const AmbientOcclusionMap* map = f.frame.ambientOcclusion.map;
  ASSERT_FALSE(map->empty());
  const uint64_t first = f.frame.ambientOcclusion.version;
  EXPECT_LT(map->SkyAt({0.7f, 0.05f, 0}), 0.85f);
  EXPECT_FLOAT_EQ(map->SkyAt({-5.3f, 0.05f, 0}), 1.0f);

  // Nothing in the scene has changed, so the version must stay the same.
  f.builder->Build(*f.world->scene, 1, f.frame);
  EXPECT_EQ(f.frame.ambientOcclusion.version, first);

  wall->node().SetActive(false);
  f.builder->Build(*f.world->scene, 1, f.frame);
  EXPECT_NE(f.frame.ambientOcclusion.version, first);
  // The map is fetched from the frame again, since the earlier pointer was taken before this
  // rebuild.
  EXPECT_FLOAT_EQ(f.frame.ambientOcclusion.map->SkyAt({0.7f, 0.05f, 0}), 1.0f);

  // The ground still casts shadows, so it is these limits that turn the occlusion off, not an
  // empty scene.
  f.builder->SetLimits(kMaxLights, true, false);
  f.builder->Build(*f.world->scene, 1, f.frame);
  EXPECT_FALSE(f.frame.ambientOcclusion.enabled);
}

// What the camera carries (the weapon in hand) is lit by one value from
// where the camera stands, so it never shares a batch with the world's
// things, even of the same mesh and material.
TEST(AmbientOcclusionMap, WhatTheCameraCarriesIsBatchedApartFromTheWorld) {
  rendertest::FrameSetup f{"aocarried"};
  f.Start(R"({ "materials": { "Stone": { "color": "#808080" } } })");
  Node* eye = f.world->Add("Eye");
  eye->AddComponent<Camera>();
  eye->SetPosition({0, 1.6f, -5});
  const auto add = [&](Vec3 at, Node* parent) {
    Node* n = f.world->Add("Block", parent);
    n->AddComponent<MeshRenderer>()->material = "Stone";
    n->SetPosition(at);
  };
  add({0, 0.5f, 0}, nullptr);
  add({1, 0.5f, 0}, nullptr);
  Node* hand = f.world->Add("Hand", eye);
  // The camera is this block's grandparent, so being carried has to be found through the
  // ancestors, not just the direct parent.
  add({0.2f, 1.4f, -4.5f}, hand);
  f.builder->Build(*f.world->scene, 1, f.frame);
  // All three blocks share a mesh and material and would otherwise fit one batch of three.
  ASSERT_EQ(f.frame.batches.size(), 2u);
  int carried = 0;
  for (const MeshBatch& b : f.frame.batches) {
    carried += b.carried;
    EXPECT_EQ(b.instanceCount, b.carried ? 1u : 2u);
  }
  EXPECT_EQ(carried, 1);
  EXPECT_GT(f.frame.ambientOcclusion.map->origin().y, -3.0f) << "nor is it in the map, which ends short of it";
}

}  // namespace
