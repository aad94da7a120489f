/*
 * Checks that the scene calls a component in the phases its class overrides, and that the phase
 * lists stay right when components join or leave in the middle of a pass. Small classes built on
 * Logged write their label and the phase to the shared Calls() log, which is compared with an
 * exact sequence. A component joins the end of its lists when it is switched on and leaves them
 * when it is switched off or destroyed. Where only the passes matter, a settling frame runs first
 * and the log is cleared, so that Start calls do not mix in.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestComponents.h"
#include "engine/core/Scene.h"

using namespace engine;
using enginetest::Calls;
using enginetest::TestWorld;

namespace {

// Logs "<label>.<phase>" for the phases its class implements.
class Logged : public Component {
  LONGSHOT_COMPONENT_TYPE(Logged)
 public:
  // May be set after AddComponent returns, because Start, the first call that is logged, waits for
  // the next frame.
  std::string label;
  void Start() override { Say("Start"); }
  void Say(const char* what) { Calls().push_back(label + "." + what); }
};

class UpdateOnly : public Logged {
 public:
  void Update() override { Say("Update"); }
};

class FixedOnly : public Logged {
 public:
  void FixedUpdate() override { Say("FixedUpdate"); }
};

// LateUpdate comes from the middle class; this one adds nothing.
class LateBase : public Logged {
 public:
  void LateUpdate() override { Say("LateUpdate"); }
};
class LateHeir : public LateBase {};

// The override cannot be named from outside the class, so finding it must not depend on its access
// level.
class PrivateFixed : public Logged {
 private:
  void FixedUpdate() override { Say("FixedUpdate"); }
};

class AllThree : public Logged {
 public:
  void FixedUpdate() override { Say("FixedUpdate"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
};

// Overrides no phase: it still gets Start but belongs in none of the phase lists.
class Silent : public Logged {};

constexpr PhaseMask kFixed = PhaseBit(Phase::FixedUpdate);
constexpr PhaseMask kUpdate = PhaseBit(Phase::Update);
constexpr PhaseMask kLate = PhaseBit(Phase::LateUpdate);

TEST(PhaseDispatch, AClassIsCalledInThePhasesItOverrides) {
  struct Case {
    const char* name;
    PhaseMask expected;
    PhaseMask detected;
  };
  const Case cases[] = {
      {"UpdateOnly", kUpdate, PhasesOf<UpdateOnly>()},
      {"FixedOnly", kFixed, PhasesOf<FixedOnly>()},
      {"LateHeir (inherited override)", kLate, PhasesOf<LateHeir>()},
      {"PrivateFixed", kFixed, PhasesOf<PrivateFixed>()},
      {"AllThree", kAllPhases, PhasesOf<AllThree>()},
      {"Silent", 0, PhasesOf<Silent>()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.detected, c.expected) << c.name;

  TestWorld w;
  w.engine.clock().fixedDeltaTime = 1.0f / 60.0f;
  Node* n = w.scene->CreateNode("N");
  n->AddComponent<UpdateOnly>()->label = "u";
  n->AddComponent<FixedOnly>()->label = "f";
  n->AddComponent<LateHeir>()->label = "l";
  n->AddComponent<Silent>()->label = "s";
  // Four components are active, yet each list holds one: a list takes only classes that override
  // its phase, and Silent is in none.
  EXPECT_EQ(w.scene->componentsInPhase(Phase::Update), 1);
  EXPECT_EQ(w.scene->componentsInPhase(Phase::FixedUpdate), 1);
  EXPECT_EQ(w.scene->componentsInPhase(Phase::LateUpdate), 1);
  w.Frames(1);
  // Every Start runs before the first phase, in the order of adding; after that the phase decides
  // the order, so "f" comes before "u".
  EXPECT_EQ(Calls(), (std::vector<std::string>{"u.Start", "f.Start", "l.Start", "s.Start", "f.FixedUpdate",
                                               "u.Update", "l.LateUpdate"}));
}

TEST(PhaseDispatch, ComponentsHandedOverBuiltGetEveryPhase) {
  // Built outside AddComponent<T>: the scene cannot know the class, so it
  // calls every phase and the overrides still run.
  TestWorld w;
  Node* n = w.scene->CreateNode("N");
  // The overload taking a finished object does not return the concrete type, so the cast gets back
  // to UpdateOnly and its label.
  auto* built = static_cast<UpdateOnly*>(n->AddComponent(std::make_unique<UpdateOnly>()));
  built->label = "b";
  EXPECT_EQ(built->phases(), kAllPhases);
  w.Frames(1);
  // The extra FixedUpdate and LateUpdate calls reach the empty base versions and log nothing.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"b.Start", "b.Update"}));

  // A class made by type name, as scene files do, knows its phases.
  auto made = ComponentRegistry::Create("Recorder");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->phases(), kAllPhases);
}

// Spawns `count` components during its Update: the phase list grows (and
// moves) while the scene walks it.
class Spawner : public Logged {
 public:
  int count = 50;
  bool done = false;
  void Update() override {
    Say("Update");
    if (done) return;
    // Set before the loop, so the second frame logs this component's Update without spawning
    // again.
    done = true;
    for (int i = 0; i < count; ++i) {
      auto* u = node().scene().CreateNode("Spawned" + std::to_string(i))->AddComponent<UpdateOnly>();
      u->label = "n" + std::to_string(i);
    }
  }
};

TEST(PhaseDispatch, AComponentAddedDuringAPassStartsAndUpdatesFromTheNextFrame) {
  TestWorld w;
  auto* spawner = w.scene->CreateNode("S")->AddComponent<Spawner>();
  spawner->label = "s";
  // Stands behind the spawner in the list, so its Update comes after the list has grown; a pass
  // that lost its place would skip or repeat it.
  auto* after = w.scene->CreateNode("After")->AddComponent<UpdateOnly>();
  after->label = "a";
  w.Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"s.Start", "a.Start", "s.Update", "a.Update"}))
      << "newcomers wait for the next pass";
  Calls().clear();
  w.Frames(1);
  // 50 Starts of the newcomers, the Updates of "s" and "a", then 50 Updates of the newcomers. The
  // assert stops the test before the fixed indices below could run past the end.
  ASSERT_EQ(Calls().size(), 50u + 2u + 50u);
  EXPECT_EQ(Calls()[0], "n0.Start");
  EXPECT_EQ(Calls()[49], "n49.Start");
  EXPECT_EQ(Calls()[50], "s.Update");
  EXPECT_EQ(Calls()[51], "a.Update");
  EXPECT_EQ(Calls()[52], "n0.Update") << "activation order is kept";
  EXPECT_EQ(Calls().back(), "n49.Update");
}

// Switches others off from its Update.
class Switcher : public Logged {
 public:
  Node* deactivate = nullptr;
  Component* disable = nullptr;
  Node* bounce = nullptr;  // off and on again within the pass
  void Update() override {
    Say("Update");
    // Each action is skipped while its pointer is null, so the settling frame and the last frame
    // of the test switch nothing.
    if (deactivate) deactivate->SetActive(false);
    if (disable) disable->SetEnabled(false);
    if (bounce) {
      bounce->SetActive(false);
      bounce->SetActive(true);
    }
  }
};

TEST(PhaseDispatch, AComponentSwitchedOffMidFrameIsNotCalledAgain) {
  TestWorld w;
  w.engine.clock().fixedDeltaTime = 0;  // no fixed steps to interleave
  auto* sw = w.scene->CreateNode("Switch")->AddComponent<Switcher>();
  sw->label = "sw";
  Node* victim = w.scene->CreateNode("Victim");
  auto* v = victim->AddComponent<AllThree>();
  v->label = "v";
  auto* d = w.scene->CreateNode("Disabled")->AddComponent<AllThree>();
  d->label = "d";
  Node* bounced = w.scene->CreateNode("Bounced");
  bounced->AddComponent<AllThree>()->label = "b";
  // Last in the list at first, so its calls show that the pass carries on beyond the places
  // emptied ahead of it.
  auto* tail = w.scene->CreateNode("Tail")->AddComponent<AllThree>();
  tail->label = "t";
  w.Frames(1);
  Calls().clear();

  sw->deactivate = victim;
  sw->disable = d;
  sw->bounce = bounced;
  w.Frames(1);
  // The bounced component left its slot and rejoined at the end: not in
  // this Update pass, but in the LateUpdate pass that follows.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"sw.Update", "t.Update", "t.LateUpdate", "b.LateUpdate"}));
  // Five components were listed: sw, v, d, b and t. Without v and d three remain, and b counts
  // once although it left and rejoined.
  EXPECT_EQ(w.scene->componentsInPhase(Phase::Update), 3);

  Calls().clear();
  sw->deactivate = nullptr;
  sw->disable = nullptr;
  sw->bounce = nullptr;
  // Switching on appends, so v and then d line up behind b, and the order of creation no longer
  // counts.
  victim->SetActive(true);
  d->SetEnabled(true);
  w.Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"sw.Update", "t.Update", "b.Update", "v.Update", "d.Update",
                                               "t.LateUpdate", "b.LateUpdate", "v.LateUpdate", "d.LateUpdate"}))
      << "back on, in the order they came back";
}

TEST(PhaseDispatch, DestroyedComponentsLeaveEveryPhaseList) {
  TestWorld w;
  Node* n = w.scene->CreateNode("N");
  auto* a = n->AddComponent<AllThree>();
  a->label = "a";
  w.scene->CreateNode("M")->AddComponent<UpdateOnly>()->label = "u";
  w.Frames(1);
  // Destroys the component and not its node. The removal is deferred, so a frame has to run before
  // the counts are read.
  a->Destroy();
  w.Frames(1);
  EXPECT_EQ(w.scene->componentsInPhase(Phase::FixedUpdate), 0);
  EXPECT_EQ(w.scene->componentsInPhase(Phase::Update), 1);
  EXPECT_EQ(w.scene->componentsInPhase(Phase::LateUpdate), 0);
  Calls().clear();
  w.Frames(1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"u.Update"}));
}

}  // namespace
