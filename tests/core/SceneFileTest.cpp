/*
 * Loads scene JSON from strings and checks the nodes, component fields, references and prefab
 * instances that come out, or the message of a load that fails. Most tests build a Loaded, whose
 * constructor runs the load, and then read its ok, error and scene. One test instead puts a prefab
 * into the already running scene of a TestWorld and reads the callbacks logged in the shared
 * Calls() list. The prefab is crate.json in the test data directory, so the label "crate" and the
 * child "Lid" expected here depend on that data file.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/core/SceneFile.h"

using namespace engine;
using enginetest::Recorder;

namespace {

// The result is kept in ok instead of being asserted here, since gtest's ASSERT macros cannot be
// used in a constructor and some tests want the load to fail. The scene is declared after the
// engine, so it is destroyed first.
struct Loaded {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(Engine::Options{});
  std::unique_ptr<Scene> scene = std::make_unique<Scene>("t", 0);
  SceneFileError error;
  bool ok = false;
  explicit Loaded(const std::string& text) {
    // Set before the load, so that a relative prefab name such as "crate.json" can be found in the
    // test data directory.
    SetContentRoot(LONGSHOT_TEST_DATA_DIR);
    // No scenes/test.json is read for this: the name goes with the text so that error messages can
    // begin with it.
    ok = LoadSceneText(text, "scenes/test.json", *scene, &error);
  }
};

TEST(SceneFile, LoadsNodesFieldsReferencesAndPrefabs) {
  // HUD refers to World and its children, which come later in the text, so references can only be
  // resolved once the nodes exist. In "/World/#1" the number is a child index counted from zero:
  // Crate A is #0 and Empty is #1.
  Loaded l(R"({ "nodes": [
    { "name": "HUD", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": 5, "tag": "UI",
      "components": [ { "type": "Recorder", "label": "hud", "count": 7, "speed": 2.5, "flag": true,
                        "offset": [4, 5, 6], "tint": "#FF000080", "target": "/World/#1",
                        "other": "/World/Crate A", "numbers": [1, 2, 3], "mode": "Hunt",
                        "mask": [0, 10, 11], "inner": { "radius": 9 },
                        "onPoke": [ { "target": "/World", "component": "Recorder", "method": "Poke", "arg": 3 } ] } ] },
    { "name": "World", "active": false,
      "components": [ { "type": "Recorder", "label": "world" } ],
      "children": [
        { "prefab": "crate.json", "name": "Crate A", "position": [5, 0, 0],
          "components": [ { "type": "Recorder", "count": 42 } ],
          "overrides": { "Lid": { "active": false } } },
        { "name": "Empty" } ] } ] })");
  ASSERT_TRUE(l.ok) << l.error.ToString();
  Node* hud = l.scene->Find("/HUD");
  ASSERT_TRUE(hud);
  auto* r = hud->GetComponent<Recorder>();
  EXPECT_EQ(r->label, "hud");
  EXPECT_EQ(r->count, 7);
  EXPECT_FLOAT_EQ(r->speed, 2.5f);
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(r->offset, Vec3(4, 5, 6));
  // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
  // 0.502.
  EXPECT_NEAR(r->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(r->target.get(), l.scene->Find("/World/Empty"));
  EXPECT_EQ(r->other.get(), l.scene->Find("/World/Crate A")->GetComponent<Recorder>());
  EXPECT_EQ(r->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(r->mode, Recorder::Mode::Hunt);
  // The text lists layer numbers, not bit values: 0, 10 and 11 set 0x1, 0x400 and 0x800, which
  // makes 0xC01.
  EXPECT_EQ(r->mask.bits, (1u << 0) | (1u << 10) | (1u << 11));
  EXPECT_FLOAT_EQ(r->inner.radius, 9);
  ASSERT_EQ(r->onPoke.size(), 1u);
  EXPECT_EQ(r->onPoke.entries()[0].target.get(), l.scene->Find("/World"));
  EXPECT_EQ(hud->layer, 5);
  EXPECT_EQ(hud->tag, "UI");
  EXPECT_NEAR(hud->eulerAngles().y, 90, 1e-3);

  Node* crate = l.scene->Find("/World/Crate A");
  // The instance lists a Recorder with nothing but a count. That entry has to change the prefab's
  // own Recorder, so the label and target still come from the prefab.
  auto* cr = crate->GetComponent<Recorder>();
  EXPECT_EQ(cr->label, "crate") << "prefab value kept";
  EXPECT_EQ(cr->count, 42) << "instance override applied";
  EXPECT_EQ(cr->target.get(), crate->Find("Lid")) << "a prefab's absolute path counts from its root";
  EXPECT_FALSE(crate->Find("Lid")->activeSelf());
  EXPECT_EQ(crate->layer, 1);
  // World is loaded with "active": false, which makes everything below it inactive in the
  // hierarchy, whatever the node's own flag says.
  EXPECT_FALSE(crate->activeInHierarchy());
}

TEST(SceneFile, NothingIsAwakeUntilTheSceneBegins) {
  Loaded l(R"({ "nodes": [ { "name": "A", "components": [ { "type": "Recorder" } ] } ] })");
  ASSERT_TRUE(l.ok);
  // The list is shared by the whole process and Loaded does not clear it. After this line both
  // expected entries can only come from Begin; "r" is the default label.
  enginetest::Calls().clear();
  l.scene->Begin();
  EXPECT_EQ(enginetest::Calls(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

struct BadCase {
  const char* what;
  const char* text;
  const char* expected;  // a fragment of the message
};

TEST(SceneFile, EveryErrorNamesFileNodeAndField) {
  // A message gives the node's path and then the field, with nesting and array indices spelled
  // out: "numbers[1]" is the second element, "inner.r" a key inside the nested struct. Most
  // fragments leave out the leading file name, because the check searches for them anywhere in the
  // message.
  const BadCase cases[] = {
      {"broken JSON", R"({ "nodes": [ )", "scenes/test.json: node /: field nodes[0]: not valid JSON"},
      {"unknown component", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })",
       "scenes/test.json: node /A: field Nope: unknown component type \"Nope\""},
      {"unknown field", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Recorder", "colour": 1 } ] } ] })",
       "node /A: field Recorder.colour: unknown field"},
      {"wrong kind", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Recorder", "count": "x" } ] } ] })",
       "node /A: field Recorder.count: expected an integer"},
      {"bad path", R"({ "nodes": [ { "name": "A", "children": [ { "name": "B",
         "components": [ { "type": "Recorder", "target": "/Missing" } ] } ] } ] })",
       "node /A/B: field Recorder.target: path \"/Missing\" names no node"},
      {"wrong component type", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Recorder", "other": "/B" } ] },
         { "name": "B" } ] })",
       "field Recorder.other: node /B has no Recorder"},
      {"unknown enum", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Recorder", "mode": "Dance" } ] } ] })",
       "field Recorder.mode: unknown value \"Dance\" (known: Idle, Patrol, Hunt)"},
      {"bad array element", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Recorder", "numbers": [1, "x"] } ] } ] })",
       "field Recorder.numbers[1]: expected an integer"},
      {"nested unknown", R"({ "nodes": [ { "name": "A", "components": [ { "type": "Recorder", "inner": { "r": 1 } } ] } ] })",
       "field Recorder.inner.r: unknown field"},
      {"unknown node key", R"({ "nodes": [ { "name": "A", "colour": 1 } ] })", "node /A: field colour: unknown node key"},
      {"missing prefab", R"({ "nodes": [ { "prefab": "nope.json" } ] })", "cannot open"},
      {"no nodes", R"({ "things": [] })", "expected an object with a \"nodes\" array"},
  };
  // Each case gets its own engine and scene, so a half-finished load leaves nothing for the next
  // one. EXPECT lets the remaining cases run after a mismatch.
  for (const auto& c : cases) {
    Loaded l(c.text);
    EXPECT_FALSE(l.ok) << c.what;
    EXPECT_NE(l.error.ToString().find(c.expected), std::string::npos)
        << c.what << ": got \"" << l.error.ToString() << "\"";
  }
}

TEST(SceneFile, PrefabInstantiatedIntoARunningSceneWakesWithItsFields) {
  enginetest::TestWorld w;
  SetContentRoot(LONGSHOT_TEST_DATA_DIR);
  SceneFileError err;
  enginetest::Calls().clear();
  Node* made = InstantiatePrefab(std::string(LONGSHOT_TEST_DATA_DIR) + "/crate.json", *w.scene, nullptr, &err);
  ASSERT_TRUE(made) << err.ToString();
  // Log reads the label at the moment of the call, so "crate.Awake" instead of "r.Awake" proves
  // that the fields were written before Awake ran.
  EXPECT_EQ(enginetest::Calls(), (std::vector<std::string>{"crate.Awake", "crate.OnEnable"}));
}

}  // namespace

namespace {

// A component with a field that shares the reserved key's name.
class KindOf : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(KindOf)
 public:
  int type = 3;
  void Reflect(engine::FieldVisitor& v) override { v.Field("type", type); }
};
// Without the registration the loader would reject the text below with an unknown component type,
// as it does for "Nope" above.
LONGSHOT_COMPONENT(KindOf);

TEST(SceneFile, TheComponentTypeKeyNeverSetsAFieldOfThatName) {
  // If the key were also handed to Reflect, the int field would receive the string "KindOf" and
  // the load would fail; the default of 3 must survive.
  Loaded l(R"({ "nodes": [ { "name": "A", "components": [ { "type": "KindOf" } ] } ] })");
  ASSERT_TRUE(l.ok) << l.error.ToString();
  EXPECT_EQ(l.scene->Find("/A")->GetComponent<KindOf>()->type, 3);
}

}  // namespace
