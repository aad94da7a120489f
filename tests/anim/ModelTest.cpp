/*
 * Checks a skinned character from the glTF file up to its moving bones. The first tests work on
 * plain data: how many joint slots a mesh uses, what the loaded soldier contains, its axes, and
 * how broken files are refused. The rig tests then put the model on scene nodes beside an Animator
 * and run engine frames, to see that nodes placed in advance are taken over as bones and carried
 * along by the pose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "AnimTestSupport.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/SkinnedModel.h"

using namespace engine;
using animtest::LogCapture;

namespace {

// The file is loaded on the first call and the same asset is shared afterwards. A failed load is
// therefore reported once, in whichever test asks first, and later callers get an asset that is
// not valid.
const ModelAsset& Soldier() {
  static ModelAsset asset;
  static bool loaded = [] {
    std::string error;
    const bool ok = LoadGltfModel(std::string(LONGSHOT_CONTENT_DIR) + "/models/Soldier.gltf", asset, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  (void)loaded;
  return asset;
}

// The result is the highest slot with a weight in any vertex, plus one, and not the number of
// weights: a lone weight in slot 2 gives 3. A mesh without vertices still gives 1.
TEST(SkinnedMesh, InfluencesCountUpToTheLastWeightedSlot) {
  struct Case {
    std::vector<std::array<float, 4>> weights;
    int influences;
  };
  const Case cases[] = {
      {{{1, 0, 0, 0}}, 1},
      {{{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}}, 2},
      {{{0, 0, 1, 0}}, 3},  // a gap before the weight still reads the slot
      {{{0.25f, 0.25f, 0.25f, 0.25f}, {1, 0, 0, 0}}, 4},
      {{}, 1},
  };
  for (const Case& c : cases) {
    std::vector<SkinnedVertex> vertices;
    for (const auto& w : c.weights) {
      SkinnedVertex v{};
      std::copy(w.begin(), w.end(), v.weights);
      vertices.push_back(v);
    }
    EXPECT_EQ(JointInfluences(vertices), c.influences) << c.weights.size() << " vertices";
  }
}

TEST(SoldierModel, HasAPlainlyNamedSkeletonPartsWithFourLevelsAndItsClips) {
  const ModelAsset& a = Soldier();
  ASSERT_TRUE(a.valid);
  for (const char* bone : {"Hips", "Spine", "Chest", "Neck", "Head", "UpperArm.L", "LowerArm.L", "Hand.L",
                           "UpperArm.R", "Hand.R", "UpperLeg.L", "LowerLeg.R", "Foot.L", "Foot.R"})
    EXPECT_GE(a.FindJoint(bone), 0) << bone;
  // With each parent ahead of its children, a single pass from front to back can build model-space
  // poses. A root has a negative parent index and passes as well.
  for (size_t i = 0; i < a.joints.size(); ++i) EXPECT_LT(a.joints[i].parent, int(i)) << "parents first";
  for (const char* part : {"Headgear", "Gear", "Body"}) {
    const SkinnedMeshPart* p = a.FindPart(part);
    ASSERT_NE(p, nullptr) << part;
    ASSERT_EQ(p->lods.size(), 4u) << part;
    for (size_t l = 1; l < p->lods.size(); ++l)
      EXPECT_GT(p->lods[l - 1].triangleCount(), p->lods[l].triangleCount()) << part << " level " << l;
  }
  for (const char* clip : {"Idle", "Walk", "Run", "Aim", "Shoot", "Hit", "DeathForward", "DeathBackward"}) {
    auto it = std::find_if(a.clips.begin(), a.clips.end(), [&](auto& c) { return c.name == clip; });
    ASSERT_NE(it, a.clips.end()) << clip;
    EXPECT_GT(it->length, 0.1f) << clip;
  }
  auto walk = std::find_if(a.clips.begin(), a.clips.end(), [](auto& c) { return c.name == "Walk"; });
  EXPECT_TRUE(walk->loop);
  EXPECT_EQ(std::count_if(walk->events.begin(), walk->events.end(), [](auto& e) { return e.function == "Footstep"; }),
            2);
}

TEST(SoldierModel, ComesIntoOurAxesWithTheLeftSideOnTheLeft) {
  const ModelAsset& a = Soldier();
  // Our +X is the soldier's right as it faces +Z: left bones sit at -X.
  Vec3 left(0), right(0);
  // Adds up the local positions from the hand to the root. Such a plain sum is the joint's place
  // in the model only as long as no joint above it has a bind rotation or scale; a file exported
  // with those would need full matrices here.
  for (int j = a.FindJoint("Hand.L"); j >= 0; j = a.joints[size_t(j)].parent) left += a.joints[size_t(j)].position;
  for (int j = a.FindJoint("Hand.R"); j >= 0; j = a.joints[size_t(j)].parent) right += a.joints[size_t(j)].position;
  EXPECT_LT(left.x, -0.1f);
  EXPECT_GT(right.x, 0.1f);
  // The inverse bind matrix undoes the bind pose: the joint lands on the origin.
  const int hand = a.FindJoint("Hand.L");
  EXPECT_NEAR(glm::length(Vec3(a.joints[size_t(hand)].inverseBind * Vec4(left, 1))), 0, 1e-4f);
}

// The three files fail at different depths: text that is not JSON, a buffer whose file does not
// exist, and a mesh that refers to accessor 7 when there are none.
TEST(SoldierModel, BrokenFilesAreRefusedNamingTheFile) {
  animtest::TempDir dir("broken");
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"garbage.gltf", "this is no glTF"},
      {"nobuffer.gltf", R"({ "asset": {"version": "2.0"}, "buffers": [ { "uri": "missing.bin", "byteLength": 64 } ] })"},
      {"badaccessor.gltf", R"({ "asset": {"version": "2.0"}, "meshes": [ { "primitives": [ { "attributes": { "POSITION": 7 } } ] } ],
                                "nodes": [ { "name": "Box", "mesh": 0 } ] })"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir.path / c.name) << c.text;
    ModelAsset a;
    std::string error;
    EXPECT_FALSE(LoadGltfModel((dir.path / c.name).string(), a, &error)) << c.name;
    EXPECT_FALSE(a.valid);
    EXPECT_NE(error.find(c.name), std::string::npos) << error;
  }
}

// The soldier's model node as a prefab gives it: hit-zone nodes under
// "Skeleton" by bone name, flat, with something on them.
class SoldierRig : public ::testing::Test {
 protected:
  std::unique_ptr<animtest::World> world = std::make_unique<animtest::World>();
  Node* model = nullptr;
  Node* head = nullptr;
  Node* headZone = nullptr;

  // The model stays inactive until its child nodes and both components with their file names are
  // in place, so activation meets the finished tree.
  void Build(const std::string& file) {
    model = world->Add("Model");
    model->SetActive(false);
    Node* skeleton = world->Add("Skeleton", model);
    head = world->Add("Head", skeleton);
    head->AddComponent<animtest::MessageCounter>();
    headZone = world->Add("HeadZone", head);
    model->AddComponent<SkinnedModel>()->model = file;
    model->AddComponent<Animator>()->controller = "anim/Soldier.controller.json";
    model->SetActive(true);
  }
};

TEST_F(SoldierRig, ContentNodesBecomeTheBonesAndFollowThePose) {
  Build("models/Soldier.gltf");
  auto* skinned = model->GetComponent<SkinnedModel>();
  ASSERT_EQ(skinned->Bone("Head"), head) << "the content node is kept";
  // Build put Head directly under Skeleton. Binding moves this same node below the Neck bone, and
  // its component and its HeadZone child go with it.
  EXPECT_EQ(head->parent(), skinned->Bone("Neck"));
  EXPECT_NE(head->GetComponent<animtest::MessageCounter>(), nullptr);
  EXPECT_NEAR(headZone->position().y, 1.6f, 0.05f) << "bind pose: the head at its height";

  auto* anim = model->GetComponent<Animator>();
  world->engine->Frame(1.0f / 60);
  EXPECT_TRUE(anim->IsPlaying("Idle"));
  anim->SetInt("Death", 1);
  // 120 frames of 1/60 s are two seconds, enough for the fall to bring the head down from about
  // 1.6 to below 0.6.
  for (int i = 0; i < 120; ++i) world->engine->Frame(1.0f / 60);
  EXPECT_TRUE(anim->IsPlaying("DeathForward"));
  EXPECT_LT(headZone->position().y, 0.6f) << "the head zone went down with the body";
  EXPECT_GT(headZone->position().z, 0.8f) << "and forward, where the head now lies";

  // The skinning palette is the pose times the inverse bind: bind pose gives identity.
  skinned->ResetPose();
  // glm matrices are indexed by column first, then row; the diagonal must be 1 and the rest 0.
  for (const Mat4& m : skinned->SkinPalette())
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
}

TEST_F(SoldierRig, ABrokenModelIsOneLogLineAndTheNodesStay) {
  LogCapture log;
  Build("models/NoSuchSoldier.gltf");
  EXPECT_EQ(log.Count("NoSuchSoldier.gltf"), 1);
  // With no skeleton loaded there is no Neck to move under, so Head keeps the parent Build gave
  // it. The frames that follow run the animator on a model without bones.
  EXPECT_EQ(head->parent()->name(), "Skeleton");
  for (int i = 0; i < 10; ++i) world->engine->Frame(1.0f / 60);
  EXPECT_EQ(model->GetComponent<SkinnedModel>()->boneCount(), 0);
}

}  // namespace
