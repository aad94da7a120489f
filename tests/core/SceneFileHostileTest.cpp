// Content that is broken or hostile: numbers out of range, nesting without
// end, paths out of the content folder, sizes no level approaches. Each is
// refused with a message naming the file, the node and the field; none may
// crash, wrap a value silently or read outside the content folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "TestComponents.h"
#include "engine/core/SceneFile.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// A content folder of its own, removed afterwards.
struct TempContent {
  fs::path root;
  TempContent() {
    // The process id keeps test processes running at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("longshot-hostile-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(root);
    fs::create_directories(root / "prefabs");
    // The content root is a setting shared by the whole process, so the destructor has to put the
    // test data folder back for the tests that follow.
    SetContentRoot(root);
  }
  ~TempContent() {
    std::error_code ec;
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the program.
    fs::remove_all(root, ec);
    SetContentRoot(LONGSHOT_TEST_DATA_DIR);
  }
  void Write(const std::string& relative, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // load reads it. The folder in the path must exist already.
    std::ofstream(root / relative) << text;
  }
};

struct Result {
  bool ok;
  SceneFileError error;
};

// The path is only the name that errors report, since the text is handed over directly. Engine and
// scene live for one call, so no case sees nodes left by another.
Result Load(const std::string& text) {
  Engine engine{Engine::Options{}};
  Scene scene("t", 0);
  Result r;
  r.ok = LoadSceneText(text, "scenes/test.json", scene, &r.error);
  return r;
}

// The component sits on B below A, which is why the cases expect the node path "/A/B". The fields
// are pasted in as raw text, so a case can also pass something that is not valid JSON.
std::string Recorder(const std::string& fields) {
  return R"({ "nodes": [ { "name": "A", "children": [ { "name": "B", "components": [ { "type": "Recorder", )" +
         fields + R"( } ] } ] } ] })";
}

struct Case {
  const char* what;
  std::string text;
  // Node and field must match exactly, while the message needs only to contain the given words.
  const char* node;   // the node path the error must name
  const char* field;  // and the field
  const char* message;
};

void ExpectRefused(const Case& c, const Result& r) {
  SCOPED_TRACE(c.what);
  // A failed assert leaves only this helper, so the caller's loop goes on to the remaining cases.
  ASSERT_FALSE(r.ok) << "loaded";
  EXPECT_EQ(r.error.file, "scenes/test.json") << r.error.ToString();
  EXPECT_EQ(r.error.nodePath, c.node) << r.error.ToString();
  EXPECT_EQ(r.error.field, c.field) << r.error.ToString();
  EXPECT_NE(r.error.message.find(c.message), std::string::npos) << r.error.ToString();
}

TEST(SceneFileHostile, NumbersOutOfRangeAreRefusedNotWrapped) {
  // Cut to 32 bits, several of these would look valid: 4294967296 is 2 to the power 32 and becomes
  // 0, a legal layer, and 4294967297 becomes 1, a legal mode. 1e39 fits a double but not a float,
  // which ends near 3.4e38.
  const Case cases[] = {
      {"layer one past 32 bits", R"({ "nodes": [ { "name": "A", "layer": 4294967296 } ] })", "/A", "layer",
       "expected 0..31"},
      {"negative layer", R"({ "nodes": [ { "name": "A", "layer": -1 } ] })", "/A", "layer", "expected 0..31"},
      {"int field past 32 bits (would load as 40)", Recorder(R"("count": 4294967336)"), "/A/B", "Recorder.count",
       "expected -2147483648..2147483647"},
      {"int field below int", Recorder(R"("count": -2147483649)"), "/A/B", "Recorder.count", "expected"},
      {"array element past 32 bits", Recorder(R"("numbers": [1, 4294967297])"), "/A/B", "Recorder.numbers[1]",
       "expected"},
      {"float field beyond a float", Recorder(R"("speed": 1e300)"), "/A/B", "Recorder.speed", "out of range"},
      {"vector beyond a float", Recorder(R"("offset": [0, 1e39, 0])"), "/A/B", "Recorder.offset", "out of range"},
      {"position beyond a float", R"({ "nodes": [ { "name": "A", "position": [1e300, 0, 0] } ] })", "/A",
       "position", "out of range"},
      {"enum by a huge number", Recorder(R"("mode": 4294967297)"), "/A/B", "Recorder.mode", "expected 0..2"},
      {"layer mask past 32 bits", Recorder(R"("mask": 4294967296)"), "/A/B", "Recorder.mask", "expected"},
      {"mask layer past 31", Recorder(R"("mask": [1, 40])"), "/A/B", "Recorder.mask", "expected 0..31"},
      {"event int argument past 32 bits",
       Recorder(R"("onPoke": [ { "target": "/A", "method": "Poke", "arg": 4294967296 } ])"), "/A/B",
       "Recorder.onPoke[0].arg", "expected"},
  };
  for (const Case& c : cases) ExpectRefused(c, Load(c.text));
}

TEST(SceneFileHostile, SyntaxAndTypeErrorsInsideNodesNameTheNodeAndField) {
  // 1e309 is too large even for a double, so it fails while the JSON is being read, unlike 1e300
  // in the test above. The error must still name the node and field reached by then, with array
  // positions counted from zero.
  const Case cases[] = {
      {"number overflow in a field", Recorder(R"("speed": 1e309)"), "/A/B", "Recorder.speed", "number overflow"},
      {"number overflow in an event argument",
       Recorder(R"("onPoke": [ { "target": "/A", "method": "Poke", "arg": 1e309 } ])"), "/A/B",
       "Recorder.onPoke[0].arg", "number overflow"},
      {"overflow in a node key", R"({ "nodes": [ { "name": "A" }, { "name": "C", "position": [0, -1e400, 0] } ] })",
       "/C", "position[1]", "number overflow"},
      {"wrong type inside an event's vector argument",
       Recorder(R"("onPoke": [ { "target": "/A", "method": "Poke", "arg": [1, "x", 3] } ])"), "/A/B",
       "Recorder.onPoke[0].arg[1]", "expected a number"},
      {"object as an event argument", Recorder(R"("onPoke": [ { "target": "/A", "method": "Poke", "arg": {} } ])"),
       "/A/B", "Recorder.onPoke[0].arg", "unsupported event argument"},
      {"a stray character", Recorder(R"("speed": 1.5x)"), "/A/B", "Recorder.speed", "not valid JSON"},
  };
  for (const Case& c : cases) ExpectRefused(c, Load(c.text));
}

// Each level opens a node and its children array. The innermost array stays empty, so the first "]
// }" in the text is the one that closes it.
std::string NestedChildren(int depth) {
  std::string s = R"({ "nodes": [ )";
  for (int i = 0; i < depth; ++i) s += R"({ "name": "n", "children": [ )";
  for (int i = 0; i < depth; ++i) s += "] }";
  return s + "] }";
}

TEST(SceneFileHostile, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  // Thousands deep overflowed the stack in the recursive build.
  for (int depth : {3000, 100000}) {
    const Result r = Load(NestedChildren(depth));
    ASSERT_FALSE(r.ok) << depth;
    EXPECT_EQ(r.error.file, "scenes/test.json");
    EXPECT_NE(r.error.message.find("nested deeper than"), std::string::npos) << r.error.ToString();
    // A search backwards that may match only at position 0 is a prefix test; the path is too long
    // to compare whole.
    EXPECT_EQ(r.error.nodePath.rfind("/n/n/n", 0), 0u) << r.error.ToString();
  }
  // Nesting through prefabs, each file shallow.
  TempContent content;
  // Twelve files of 20 levels make a chain of about 240, though each file alone is shallower than
  // the 60 levels that load below.
  for (int i = 0; i < 12; ++i) {
    std::string inner = i == 11 ? R"({ "name": "leaf" })"
                                : R"({ "prefab": "prefabs/p)" + std::to_string(i + 1) + R"(.json" })";
    std::string chain = NestedChildren(20);
    // Inserts at the first "] }", inside the deepest children array, so the next prefab hangs from
    // the lowest node and the depths add up.
    chain.replace(chain.find("] }"), 0, inner);
    content.Write("prefabs/p" + std::to_string(i) + ".json", chain);
  }
  const Result r = Load(R"({ "nodes": [ { "prefab": "prefabs/p0.json", "name": "Top" } ] })");
  ASSERT_FALSE(r.ok);
  // The wording differs from the one above: there the nesting of the text is refused, here that of
  // the nodes built from several files.
  EXPECT_NE(r.error.message.find("nodes nest deeper than"), std::string::npos) << r.error.ToString();
  // What real content does still loads.
  EXPECT_TRUE(Load(NestedChildren(60)).ok);
}

TEST(SceneFileHostile, PrefabPathsStayInsideTheContentFolder) {
  TempContent content;
  content.Write("prefabs/ok.json", R"({ "nodes": [ { "name": "Ok" } ] })");
  fs::create_directories(content.root / "outside-target");
  const fs::path outside = fs::temp_directory_path() / ("longshot-outside-" + std::to_string(::getpid()) + ".json");
  std::ofstream(outside) << R"({ "nodes": [ { "name": "Stolen" } ] })";
  // This path and the next contain no "..", so they look as if they stay inside; only following
  // the links shows where they lead.
  fs::create_symlink(outside, content.root / "prefabs" / "link.json");
  fs::create_directory_symlink("/etc", content.root / "prefabs" / "etc");

  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/etc/hostname", "is an absolute path"},
      {"/", "is an absolute path"},
      {"../../../../etc/hostname", "climbs out"},
      {"prefabs/../../x.json", "climbs out"},
      {"prefabs/link.json", "leads out of the content folder"},
      {"prefabs/etc/hostname", "leads out of the content folder"},
      {"prefabs", "is not a regular file"},
      {"", "is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Result r = Load(R"({ "nodes": [ { "name": "Level", "children": [ { "name": "Map", "prefab": ")" +
                          std::string(c.path) + R"(" } ] } ] })");
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error.file, "scenes/test.json");
    EXPECT_EQ(r.error.nodePath, "/Level/Map");
    EXPECT_EQ(r.error.field, "prefab");
    EXPECT_NE(r.error.message.find(c.message), std::string::npos) << r.error.ToString();
  }
  // A valid path loads through the same folder, so the refusals above come from the paths and not
  // from prefabs failing in general.
  const Result good = Load(R"({ "nodes": [ { "prefab": "prefabs/ok.json" } ] })");
  EXPECT_TRUE(good.ok) << good.error.ToString();
  // Lies beside the content folder, so the destructor of TempContent does not remove it.
  fs::remove(outside);
}

TEST(SceneFileHostile, SizesNoLevelApproachesFailFast) {
  TempContent content;
  // A prefab of 20,000 copies of one child, placed 192 times, took 19 s.
  std::string big = R"({ "nodes": [ { "name": "Big", "children": [ )";
  // The comma goes before every entry but the first, as JSON allows none after the last.
  for (int i = 0; i < 20000; ++i) big += std::string(i ? "," : "") + R"({ "name": "c" })";
  content.Write("prefabs/big.json", big + "] } ] }");
  std::string scene = R"({ "nodes": [ )";
  // One copy has 20,001 nodes, so four make 80,004 and the fifth passes 100,000, with 187 copies
  // still to come.
  for (int i = 0; i < 192; ++i) scene += std::string(i ? "," : "") + R"({ "prefab": "prefabs/big.json" })";
  scene += "] }";
  const auto start = std::chrono::steady_clock::now();
  const Result r = Load(scene);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.message.find("more than 100000 nodes"), std::string::npos) << r.error.ToString();
  EXPECT_EQ(r.error.nodePath.rfind("/Big", 0), 0u) << r.error.ToString();
  EXPECT_LT(seconds, 10) << "the limit is hit long before all instances are built";

  content.Write("prefabs/small.json", R"({ "nodes": [ { "name": "S" } ] })");
  std::string many = R"({ "nodes": [ )";
  // One more than the instance limit, but with one small node each they stay far below the node
  // limit, so only the count of instances can refuse them.
  for (int i = 0; i < 10001; ++i) many += std::string(i ? "," : "") + R"({ "prefab": "prefabs/small.json" })";
  const Result m = Load(many + "] }");
  ASSERT_FALSE(m.ok);
  EXPECT_NE(m.error.message.find("more than 10000 prefab instances"), std::string::npos) << m.error.ToString();
  EXPECT_EQ(m.error.field, "prefab");

  // A file over the size limit is not even read whole.
  {
    // The block closes the stream, so the whole file is written before it is loaded.
    std::ofstream f(content.root / "huge.json");
    f << R"({ "nodes": [ )";
    // One mebibyte of spaces, written three times. The result is still valid JSON with an empty
    // node list, so size is the only ground for refusal.
    const std::string pad(1 << 20, ' ');
    for (int i = 0; i < 3; ++i) f << pad;
    f << "] }";
  }
  Engine engine{Engine::Options{}};
  Scene s("t", 0);
  SceneFileError error;
  ASSERT_FALSE(LoadSceneFile(content.root / "huge.json", s, &error));
  // Here the error names the path passed to LoadSceneFile, as there is no separate name for the
  // text.
  EXPECT_EQ(error.file, (content.root / "huge.json").string());
  EXPECT_NE(error.message.find("more than the limit"), std::string::npos) << error.ToString();
}

}  // namespace
