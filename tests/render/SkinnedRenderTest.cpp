// The generated soldier drawn for real: skinned on the GPU, dressed in each
// uniform, posed by its clips, at each level of detail. Set
// LONGSHOT_SHOT_DIR to keep the pictures.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <set>

#include "RenderTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkinnedModel.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

const char* kUniforms[5] = {"Materials/Uniform_Woodland", "Materials/Uniform_Desert", "Materials/Uniform_Urban",
                            "Materials/Uniform_Arctic", "Materials/Uniform_Night"};

class SkinnedRender : public ::testing::Test {
 protected:
  std::unique_ptr<rendertest::World> world;
  std::unique_ptr<RenderDevice> device;
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  Node* camera = nullptr;

  void SetUp() override {
    world = std::make_unique<rendertest::World>(LONGSHOT_CONTENT_DIR);
    RenderOptions o;
    o.mode = RenderMode::Offscreen;
    o.width = 640;
    o.height = 360;
    o.contentDir = LONGSHOT_CONTENT_DIR;
    std::string error;
    device = RenderDevice::Create(o, &error);
    if (!device) GTEST_SKIP() << "no GL context can be created here (" << error << ")";
    camera = world->Add("Camera");
    auto* c = camera->AddComponent<Camera>();
    c->clearFlags = CameraClear::SolidColor;
    c->backgroundColor = {0.55f, 0.62f, 0.70f, 1};
    camera->SetPosition({0, 1.1f, -4.2f});
    Node* sun = world->Add("Sun");
    sun->AddComponent<Light>()->type = LightType::Directional;
    sun->SetEulerAngles({40, 30, 0});
  }

  Node* AddSoldier(const Vec3& at, const char* uniform, const char* pose, float poseTime) {
    Node* root = world->Add("Soldier");
    root->SetPosition(at);
    root->SetEulerAngles({0, 180, 0});  // facing the camera
    Node* model = world->Add("Model", root);
    model->SetActive(false);  // fields first, then Awake
    model->AddComponent<SkinnedModel>()->model = "models/Soldier.gltf";
    auto* anim = model->AddComponent<Animator>();
    model->SetActive(true);
    anim->Play(pose, 0);
    anim->Evaluate(poseTime);
    if (Node* body = model->Find("Meshes/Body")) body->GetComponent<SkinnedMeshRenderer>()->material = uniform;
    return model;
  }

  void Render(const std::string& name) {
    device->RenderFrame(world->scene, 1);
    ASSERT_TRUE(device->ReadPixels(rgba, width, height));
    if (const char* dir = std::getenv("LONGSHOT_SHOT_DIR"))
      stbi_write_png((std::string(dir) + "/" + name + ".png").c_str(), width, height, 4, rgba.data(), width * 4);
  }
  Vec3 Mean(int x0, int y0, int w, int h) const {
    Vec3 sum(0);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        const uint8_t* p = &rgba[size_t(y * width + x) * 4];
        sum += Vec3(p[0], p[1], p[2]);
      }
    return sum / float(w * h);
  }
  int CountDifferent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      if (std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) > 30) ++n;
    return n;
  }
};

TEST_F(SkinnedRender, FiveUniformsLookDifferent) {
  for (int i = 0; i < 5; ++i) AddSoldier({-2.4f + 1.2f * float(i), 0, 0}, kUniforms[i], "Idle", 0.3f);
  Render("soldier_uniforms");
  // A patch of each soldier's right thigh, where only the uniform shows.
  std::vector<Vec3> colours;
  for (int i = 0; i < 5; ++i) {
    const Vec3 v = camera->GetComponent<Camera>()->WorldToViewportPoint({-2.4f + 1.2f * float(i) + 0.1f, 0.72f, -0.1f});
    colours.push_back(Mean(int(v.x * float(width)) - 2, int((1 - v.y) * float(height)) - 2, 4, 4));
  }
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      EXPECT_GT(glm::length(colours[size_t(i)] - colours[size_t(j)]), 12.0f) << "uniforms " << i << " and " << j;
}

TEST_F(SkinnedRender, PosesMoveTheSkinnedMesh) {
  Node* model = AddSoldier({0, 0, 0}, kUniforms[0], "Idle", 0.1f);
  model->parent()->SetEulerAngles({0, 120, 0});  // three-quarters, rifle side
  Render("soldier_idle");
  const std::vector<uint8_t> idle = rgba;
  auto* anim = model->GetComponent<Animator>();
  anim->Play("Aim", 0);
  anim->Evaluate(0.1f);
  Render("soldier_aim");
  for (const char* pose : {"Walk", "Run", "Shoot", "Hit"}) {
    anim->Play(pose, 0);
    anim->Evaluate(0.12f);
    Render(std::string("soldier_") + pose);
  }
  anim->Play("Aim", 0);
  anim->Evaluate(0.1f);
  Render("soldier_aim");
  EXPECT_GT(CountDifferent(idle, rgba), 400) << "raising the rifle changes the picture";
  anim->Play("DeathForward", 0);
  anim->Evaluate(2.0f);
  Render("soldier_dead");
  EXPECT_GT(CountDifferent(idle, rgba), 4000) << "a fallen soldier is not where a standing one was";
}

// The soldier's limbs lean on two joints at most, so it is drawn with the
// skinning that reads two; drawn with all four read, it looks the same.
TEST_F(SkinnedRender, TwoJointSkinningDrawsWhatFourDo) {
  Node* model = AddSoldier({0, 0, 0}, kUniforms[0], "Walk", 0.3f);
  model->parent()->SetEulerAngles({0, 120, 0});
  // The asset is shared and loaded once; its levels are put back after.
  auto& parts = const_cast<ModelAsset&>(model->GetComponent<SkinnedModel>()->asset()).parts;
  for (const SkinnedMeshPart& part : parts)
    for (const SkinnedMeshLod& lod : part.lods) ASSERT_LE(lod.influences, 2) << part.name;
  Render("soldier_two_joints");
  const std::vector<uint8_t> two = rgba;
  for (SkinnedMeshPart& part : parts)
    for (SkinnedMeshLod& lod : part.lods) lod.influences = 4;
  Render("soldier_four_joints");
  for (SkinnedMeshPart& part : parts)
    for (SkinnedMeshLod& lod : part.lods) lod.influences = JointInfluences(lod.vertices);
  EXPECT_EQ(CountDifferent(two, rgba), 0);
  EXPECT_GT(CountDifferent(two, std::vector<uint8_t>(rgba.size(), 0)), 2000) << "the soldier is in the picture";
}

TEST_F(SkinnedRender, FartherSoldiersDrawCoarserLevels) {
  Node* near = AddSoldier({0.8f, 0, 0}, kUniforms[0], "Walk", 0.2f);
  Node* mid = AddSoldier({-1.5f, 0, 14}, kUniforms[1], "Walk", 0.4f);
  Node* far = AddSoldier({3, 0, 40}, kUniforms[2], "Walk", 0.6f);
  Node* speck = AddSoldier({-6, 0, 80}, kUniforms[3], "Walk", 0.8f);
  Render("soldier_lods");
  auto lod = [](Node* m) { return m->Find("Meshes/Body")->GetComponent<SkinnedMeshRenderer>()->lastLod; };
  EXPECT_EQ(lod(near), 0);
  EXPECT_EQ(lod(mid), 1);
  EXPECT_EQ(lod(far), 2);
  EXPECT_EQ(lod(speck), 3);

  // Drawn at half the frame's height, the one at 14 m covers the rows the
  // one at 28 m would at full size, and each past it takes a coarser level;
  // the one up close keeps the finest.
  RenderQuality half = RenderQuality::For(GraphicsPreset::High);
  half.renderScale = 0.5f;
  half.fxaa = false;
  device->SetQuality(half);
  Render("soldier_lods_half");
  EXPECT_EQ(lod(near), 0);
  EXPECT_EQ(lod(mid), 2);
  EXPECT_EQ(lod(far), 3);
  EXPECT_EQ(lod(speck), 3);
}

}  // namespace
