/*
 * Runs nodes and components through engine frames and compares the calls that Recorder components
 * log with the order expected. The log behind Calls() is shared, so a test clears it once setup
 * has written to it. Activation answers at once with Awake and OnEnable, while Start, the updates
 * and the removal of destroyed nodes wait for a frame. The later tests cover messages, references,
 * poses and scene paths, which need one frame or none.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace engine;
using enginetest::Calls;
using enginetest::Recorder;
using enginetest::TestWorld;

namespace {

// Only the label and the flag change here; what adding the component logged stays in Calls() until
// the caller clears it.
Recorder* AddRecorder(Node* n, const char* label, bool logUpdates = false) {
  auto* r = n->AddComponent<Recorder>();
  // Awake/OnEnable have already run under the default label; relabel and reset.
  r->label = label;
  r->logUpdates = logUpdates;
  return r;
}

TEST(Lifecycle, OrderOfCallbacksOverAFrameAndDestroy) {
  TestWorld w;
  Node* n = w.scene->CreateNode("A");
  auto* r = AddRecorder(n, "a", true);
  Calls().clear();
  // With a fixed step of a sixtieth, the one frame below holds exactly one FixedUpdate, so the
  // expected list can name it once.
  w.engine.clock().fixedDeltaTime = 1.0f / 60.0f;
  w.Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  Calls().clear();
  // Update entries are turned off so that the frame carrying out the destroy can log only the
  // teardown calls.
  r->logUpdates = false;
  n->Destroy();
  EXPECT_TRUE(Calls().empty()) << "destroy is deferred to the end of the frame";
  w.Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(w.scene->rootCount(), 0);
}

TEST(Lifecycle, InactiveNodesGetNoCallbacksUntilActivated) {
  TestWorld w;
  Node* parent = w.scene->CreateNode("P");
  parent->SetActive(false);
  Node* child = parent->CreateChild("C");
  auto* r = child->AddComponent<Recorder>();
  r->logUpdates = true;
  w.Frames(3);
  EXPECT_TRUE(Calls().empty());
  // The child's own flag stays true while an inactive ancestor overrides it, so activating the
  // parent alone is enough to wake the child.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  parent->SetActive(true);
  // No frame runs between the activation and this check, so the Awake held back since AddComponent
  // must happen inside SetActive.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Calls().clear();
  w.Frames(1);
  EXPECT_EQ(Calls().front(), "r.Start");

  Calls().clear();
  r->logUpdates = false;
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"r.OnDisable", "r.OnEnable"})) << "Awake and Start run once";
}

// A component that activates another node and creates a new one mid-update.
class Spawner : public Component {
  LONGSHOT_COMPONENT_TYPE(Spawner)
 public:
  Node* toActivate = nullptr;
  // Doubles as the done flag: once it is set, later Update calls return at once.
  Node* created = nullptr;
  void Update() override {
    if (created) return;
    toActivate->SetActive(true);
    created = node().scene().CreateNode("Spawned");
    // Awake and OnEnable run inside AddComponent, before the label below is set, so they are
    // logged as "r" and not as "spawned".
    auto* r = created->AddComponent<Recorder>();
    r->label = "spawned";
    r->logUpdates = true;
    // The node holds the very component that is running, so this relies on removal waiting until
    // the end of the frame.
    node().Destroy();
  }
};

TEST(Lifecycle, ActivatingCreatingAndDestroyingDuringIterationIsSafe) {
  TestWorld w;
  Node* sleeper = w.scene->CreateNode("Sleeper");
  // Switched off before the Recorder is added, so its Awake is still owed and falls inside the
  // Spawner's Update.
  sleeper->SetActive(false);
  auto* sr = sleeper->AddComponent<Recorder>();
  sr->label = "sleeper";
  sr->logUpdates = true;
  auto* sp = w.scene->CreateNode("Spawner")->AddComponent<Spawner>();
  sp->toActivate = sleeper;

  w.Frames(1);
  // Newcomers awake at once but start and update from the next frame on.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"sleeper.Awake", "sleeper.OnEnable", "r.Awake", "r.OnEnable"}));
  Calls().clear();
  w.Frames(1);
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "sleeper.Start"), Calls().end());
  EXPECT_NE(std::find(Calls().begin(), Calls().end(), "spawned.Update"), Calls().end());
  EXPECT_EQ(w.scene->FindByName("Spawner"), nullptr);
}

TEST(Lifecycle, DisabledComponentSkipsUpdatesAndStartWaitsForEnable) {
  TestWorld w;
  Node* n = w.scene->CreateNode("A");
  auto* r = n->AddComponent<Recorder>();
  // Disabled before its first frame, so Start is still owed when the component is enabled again.
  r->SetEnabled(false);
  r->logUpdates = true;
  Calls().clear();
  w.Frames(2);
  EXPECT_TRUE(Calls().empty());
  r->SetEnabled(true);
  w.Frames(1);
  ASSERT_GE(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0], "r.OnEnable");
  EXPECT_EQ(Calls()[1], "r.Start");
}

TEST(Messages, SentToANodeAndUpItsHierarchy) {
  TestWorld w;
  Node* root = w.scene->CreateNode("Root");
  Node* leaf = root->CreateChild("Mid")->CreateChild("Leaf");
  auto* top = root->AddComponent<Recorder>();
  float got = 0;
  top->OnMessage("ApplyDamage", [&](const MessageArg& a) { got = ArgFloat(a); });
  // Leaf has no component to answer a direct message; sent upwards, it passes Mid, which is empty
  // too, and reaches the handler on Root.
  EXPECT_FALSE(leaf->SendMessage("ApplyDamage", 5.0f));
  EXPECT_TRUE(leaf->SendMessageUpwards("ApplyDamage", 5.0f));
  EXPECT_FLOAT_EQ(got, 5.0f);
  root->SetActive(false);
  got = 0;
  EXPECT_FALSE(leaf->SendMessageUpwards("ApplyDamage", 7.0f)) << "inactive nodes do not answer";
  EXPECT_FLOAT_EQ(got, 0);
}

TEST(Messages, AHandlerMayReplaceItselfWhileItRuns) {
  // Its captured state must live until it returns, though the map entry
  // holding it is replaced inside the call. The name is longer than a short
  // string, so lookups by view are exercised too.
  TestWorld w;
  auto* r = w.scene->CreateNode("N")->AddComponent<Recorder>();
  std::vector<std::string> heard;
  const std::string first = "first handler with a long label";
  r->OnMessage("CancelWeaponPullNow", [&heard, r, first](const MessageArg&) {
    r->OnMessage("CancelWeaponPullNow", [&heard](const MessageArg&) { heard.push_back("second"); });
    heard.push_back(first);  // read after the replacement
  });
  EXPECT_TRUE(r->HandlesMessage(std::string_view("CancelWeaponPullNow")));
  // A prefix of a registered name must not match: lookup compares whole names.
  EXPECT_FALSE(r->HandlesMessage("CancelWeaponPull"));
  EXPECT_TRUE(r->node().SendMessage("CancelWeaponPullNow"));
  EXPECT_TRUE(r->node().SendMessage("CancelWeaponPullNow"));
  EXPECT_EQ(heard, (std::vector<std::string>{first, "second"}));
}

TEST(Refs, ARefToADestroyedNodeReadsNull) {
  TestWorld w;
  Node* n = w.scene->CreateNode("A");
  Ref<Node> ref(n);
  EXPECT_EQ(ref.get(), n);
  n->Destroy();
  w.Frames(1);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(Transform, WorldAndLocalPosesCompose) {
  TestWorld w;
  Node* p = w.scene->CreateNode("P");
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalEulerAngles({0, 90, 0});
  Node* c = p->CreateChild("C");
  c->SetLocalPosition({0, 0, 1});
  const Vec3 wp = c->position();
  // The parent's 90 degree yaw turns the child's local +Z into world +X, so x is 10 + 1 = 11 and z
  // is 0.
  EXPECT_NEAR(wp.x, 11, 1e-4);
  EXPECT_NEAR(wp.z, 0, 1e-4);
  const uint64_t before = c->transformVersion();
  p->SetLocalPosition({0, 0, 0});
  EXPECT_GT(c->transformVersion(), before) << "a parent move is a child move";
  // The parent keeps its yaw, so the world position must be converted back through it for the
  // readback to match.
  c->SetPosition({1, 2, 3});
  EXPECT_NEAR(glm::length(c->position() - Vec3(1, 2, 3)), 0, 1e-4);
  const Vec3 e = ToEulerDegrees(EulerDegrees({10, 200, 0}));
  EXPECT_NEAR(e.x, 10, 1e-3);
  // A yaw of 200 has to come back as 200, not as the equal angle -160.
  EXPECT_NEAR(e.y, 200, 1e-3);
}

TEST(Paths, NamesAndChildIndices) {
  TestWorld w;
  Node* lm = w.scene->CreateNode("LevelManager");
  for (int i = 0; i < 5; ++i) {
    Node* g = lm->CreateChild("Group " + std::to_string(i + 1));
    g->CreateChild("Soldier");
  }
  w.scene->CreateNode("NPC Manager");
  // "#4" picks a child by index from zero, here "Group 5", and "#0" its Soldier.
  EXPECT_EQ(w.scene->Find("/LevelManager/#4/#0"), lm->child(4)->child(0));
  EXPECT_EQ(w.scene->Find("/NPC Manager")->name(), "NPC Manager");
  EXPECT_EQ(w.scene->Find("/LevelManager/Group 2/Soldier"), lm->child(1)->child(0));
  EXPECT_EQ(w.scene->Find("/LevelManager/#9"), nullptr);
  EXPECT_EQ(w.scene->Find("/Nope"), nullptr);
  EXPECT_EQ(lm->child(2)->child(0)->Path(), "/LevelManager/Group 3/Soldier");
}

}  // namespace
