/*
 * Gives the engine tests a component that logs its callbacks as lines such as "r.Awake", and a
 * small world to run it in. The lines go to one list shared by the whole process, which TestWorld
 * clears when it is built. A test then adds nodes to the world's scene, steps it with Frames and
 * compares the list or the fields with what it expects.
 */
#pragma once
// Small components that record what the engine calls on them.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"

namespace enginetest {

// A static local of an inline function is one object for the whole program, so the test files that
// include this header share the list.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Recorder : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Recorder)
 public:
  std::string label = "r";
  int count = 3;
  float speed = 1.5f;
  bool flag = false;
  engine::Vec3 offset{0, 1, 0};
  engine::Color tint{1, 1, 1, 1};
  engine::Ref<engine::Node> target;
  engine::Ref<Recorder> other;
  std::vector<int> numbers;
  enum class Mode { Idle, Patrol, Hunt } mode = Mode::Idle;
  engine::LayerMask mask;
  engine::EventList onPoke;
  struct Inner {
    float radius = 2;
    void Reflect(engine::FieldVisitor& v) { v.Field("radius", radius); }
  } inner;

  // The names given here are the keys scene text has to use. logUpdates is not listed, so a scene
  // file cannot set it.
  void Reflect(engine::FieldVisitor& v) override {
    v.Field("label", label);
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("flag", flag);
    v.Field("offset", offset);
    v.Field("tint", tint);
    v.Field("target", target);
    v.Field("other", other);
    v.Field("numbers", numbers);
    // The names must stay in the order of the enum's values: Hunt is 2 and has to be modes[2].
    static const std::vector<const char*> modes{"Idle", "Patrol", "Hunt"};
    v.Enum("mode", mode, modes);
    v.Field("mask", mask);
    v.Field("onPoke", onPoke);
    v.Field("inner", inner);
  }

  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override {
    if (logUpdates) Log("Update");
  }
  void FixedUpdate() override {
    if (logUpdates) Log("FixedUpdate");
  }
  void LateUpdate() override {
    if (logUpdates) Log("LateUpdate");
  }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

  void Log(const char* what) { Calls().push_back(label + "." + what); }
  // Off by default, so that the per-frame callbacks stay out of tests that compare the whole call
  // list.
  bool logUpdates = false;
};

// Minimal engine for a test: in-memory prefs, an empty scene installed.
struct TestWorld {
  engine::Engine engine{engine::Engine::Options{}};
  // Not owned: SetScene receives the scene itself, and this pointer is good only while the engine
  // keeps that scene.
  engine::Scene* scene = nullptr;
  TestWorld() {
    Calls().clear();
    scene = engine.SetScene(std::make_unique<engine::Scene>("test", 0));
  }
  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
};

}  // namespace enginetest
