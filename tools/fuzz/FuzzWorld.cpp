/*
 * Runs the engine inside the fuzzer's own process, on a private copy of the content folder, and
 * feeds it altered scene files or console lines. The constructor makes the copy, sets process-wide
 * engine hooks and then builds the engine with its services, so keep one world alive at a time. A
 * content case swaps one file, loads its scene directly, steps it and restores the file. Console
 * lines act instead on the mission that LoadMission left active, and the two listing methods walk
 * that same scene.
 */
#include "tools/fuzz/FuzzWorld.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// The game's scenes by build index, as the app lists them.
const std::vector<std::string> kBuildScenes = {"scenes/menu.json", "scenes/mission.json"};
// A fixed step, not the wall clock, so a case gets the same frame times on a slow machine as on a
// fast one.
constexpr float kFrame = 1.0f / 60.0f;
// Frames a content case runs after loading: Awake, Start, the navigation
// build and some physics steps.
constexpr int kContentFrames = 4;
// At most this many frames for one `frames` or `wait` line.
constexpr int kMaxConsoleFrames = 20;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Truncates, so a case shorter than the original leaves no tail of the old text behind. Binary
// mode here and in ReadText keeps the bytes unchanged when the original is put back.
void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A prefab on its own, on a floor, as a scene.
std::string WrapperFor(const std::string& prefab) {
  // The name is pasted in without escaping, so it must be a path with no quotes or backslashes.
  return R"({ "nodes": [
  { "name": "Ground", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [200, 1, 200] } ] },
  { "prefab": ")" + prefab + R"(" } ] })";
}

// Collects the field names a component reflects.
class NameCollector : public engine::FieldVisitor {
 public:
  std::vector<std::string> names;
  void Visit(const char* name, engine::FieldRef) override { names.push_back(name); }
};

}  // namespace

// The engine is given raw pointers to these objects, so they must outlive its use of them: the
// audio objects stay until after the destructor has reset the engine.
struct FuzzWorld::Services {
  engine::InputSystem input;
  std::unique_ptr<engine::LocalAdNetwork> ads;
  std::unique_ptr<engine::AudioDevice> audio;
  std::unique_ptr<engine::ClipLibrary> clips;
};

const char* OutcomeName(FuzzWorld::Outcome o) {
  switch (o) {
    case FuzzWorld::Outcome::Loaded: return "loaded";
    case FuzzWorld::Outcome::RefusedNamed: return "refused, naming file, node and field";
    case FuzzWorld::Outcome::RefusedUnnamed: return "refused, naming less";
    case FuzzWorld::Outcome::Unexpected: return "not the expected error";
  }
  return "?";
}

FuzzWorld::FuzzWorld(const fs::path& sourceContent, const fs::path& work) : services_(std::make_unique<Services>()) {
  content_ = work / "content";
  std::error_code ec;
  // A copy left by an earlier run may still hold a case's text, since a child can die in the
  // middle of RunContent. The copy below also has no overwrite option and would fail on files that
  // already exist.
  fs::remove_all(content_, ec);
  fs::create_directories(work);
  fs::copy(sourceContent, content_, fs::copy_options::recursive);
  // RunContent turns prefabs/Soldier.json into scenes/fuzz-Soldier.json, so a prefab needs its
  // wrapper written here before a case can use it.
  for (const char* prefab : {"Soldier", "Player", "MissionMap"})
    WriteText(content_ / "scenes" / ("fuzz-" + std::string(prefab) + ".json"),
              WrapperFor("prefabs/" + std::string(prefab) + ".json"));

  // Logs would drown the fuzzer's own report; errors reach it as results.
  engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
  engine::RegisterPhysicsModule();
  engine::Engine::RegisterSceneSystem([](engine::Scene& s) { engine::NavigationSystem::Of(s); });
  engine::NavigationSystem::SetGeometrySource(
      [](engine::Scene& s, std::vector<engine::Vec3>& vertices, std::vector<int>& indices) {
        engine::PhysicsScene::Of(s).GatherStaticGeometry(vertices, indices);
      });
  engine::NavigationSystem::SetCacheDirectory(work / "navcache");
  engine::SetContentRoot(content_);

  engine::Engine::Options opts;
  opts.contentDir = content_;
  opts.buildScenes = kBuildScenes;
  // The seed is constant, so the child that finds a failure and the one that repeats it start the
  // engine alike.
  opts.seed = 7;
  engine_ = std::make_unique<engine::Engine>(std::move(opts));

  Services& s = *services_;
  s.input.LoadConfig((content_ / "input" / "input.cfg").string());
  engine_->SetService<engine::InputSystem>(&s.input);
  engine::LocalAdNetwork::Options ads;
  ads.manualClock = true;
  s.ads = std::make_unique<engine::LocalAdNetwork>(ads);
  engine_->SetService<engine::AdNetwork>(s.ads.get());
  s.audio = engine::CreateSilentAudioDevice();
  s.clips = std::make_unique<engine::ClipLibrary>(content_);
  engine::InstallAudioServices(*engine_, *s.audio, *s.clips);
  // The hook captures this, so the destructor clears it. Unscaled time keeps input and ads moving
  // even when a case or a console line has set timeScale to 0.
  engine_->beforeFrame = [this] {
    services_->input.BeginFrame();
    services_->input.Update(engine_->clock().unscaledDeltaTime);
    services_->ads->Tick(engine_->clock().unscaledDeltaTime);
  };
}

FuzzWorld::~FuzzWorld() {
  // The order matters: the scene goes first, while the services are still registered, then the
  // hook and the service pointers are cleared before the objects behind them go. The static hooks
  // come last, as they would otherwise outlast this world.
  engine_->SetScene(nullptr);
  engine_->beforeFrame = nullptr;
  engine_->SetService<engine::AdNetwork>(nullptr);
  engine_->SetService<engine::InputSystem>(nullptr);
  services_->ads.reset();
  engine_.reset();
  engine::NavigationSystem::SetGeometrySource({});
  engine::Log::SetSink({});
}

void FuzzWorld::RunFrames(int n) {
  for (int i = 0; i < n; ++i) engine_->Frame(kFrame);
}

FuzzWorld::Result FuzzWorld::RunContent(const FuzzCase& c) {
  const fs::path file = content_ / c.file;
  const std::string original = ReadText(file);
  WriteText(file, c.text);
  std::string sceneFile = c.file;
  if (c.file.rfind("prefabs/", 0) == 0) sceneFile = "scenes/fuzz-" + fs::path(c.file).stem().string() + ".json";
  // Whatever is not the menu gets the mission's index, prefab wrappers included.
  const int buildIndex = sceneFile == kBuildScenes[0] ? 0 : 1;

  // Nothing of the previous run may leak into this case: the old scene is dropped, and timeScale,
  // which is global, goes back to 1.
  engine_->SetScene(nullptr);
  engine::Time().timeScale = 1;
  auto scene = std::make_unique<engine::Scene>(fs::path(sceneFile).stem().string(), buildIndex);
  engine_->InstallSystems(*scene);
  engine::SceneFileError error;
  Result r;
  if (engine::LoadSceneFile(content_ / sceneFile, *scene, &error)) {
    // The engine owns the scene from here. Clearing it again below, before the case returns, means
    // a crash during teardown is charged to this case and not to the next.
    engine_->SetScene(std::move(scene));
    RunFrames(kContentFrames);
    engine_->SetScene(nullptr);
  } else {
    scene.reset();
    r.message = error.ToString();
    // An error with a file and a node but no field still counts as RefusedUnnamed.
    const bool named = !error.file.empty() && !error.nodePath.empty() && !error.field.empty();
    r.outcome = named ? Outcome::RefusedNamed : Outcome::RefusedUnnamed;
  }
  WriteText(file, original);
  // A scene that loaded leaves the message empty, so it also ends up Unexpected when the case
  // wants an error. With no expectError, loading and refusal are both accepted.
  if (!c.expectError.empty() && r.message.find(c.expectError) == std::string::npos) {
    r.message = "expected an error with \"" + c.expectError + "\", got \"" + r.message + "\"";
    r.outcome = Outcome::Unexpected;
  }
  return r;
}

void FuzzWorld::LoadMission() {
  engine::Time().timeScale = 1;
  engine_->LoadSceneNow(1);
  RunFrames(1);
}

engine::CommandResult FuzzWorld::RunConsoleLine(const std::string& line) {
  engine::CommandResult r = engine::Console::Execute(line, [](const std::string&) {});
  int frames = r.framesToRun;
  // A wait replaces the frame count: 0.25 seconds gives 0.25 * 60 + 1 = 16 frames, and 5 seconds
  // gives 301, cut to 20. The cut is made before the cast, so a huge wait cannot overflow the int.
  if (r.secondsToWait > 0) frames = int(std::min(r.secondsToWait * 60.0 + 1, double(kMaxConsoleFrames)));
  RunFrames(std::min(frames, kMaxConsoleFrames));
  return r;
}

std::vector<std::string> FuzzWorld::NodePaths() const {
  std::vector<std::string> out;
  engine::Scene* s = engine_->activeScene();
  if (!s) return out;
  std::vector<engine::Node*> stack;
  for (int i = 0; i < s->rootCount(); ++i) stack.push_back(s->root(i));
  while (!stack.empty() && out.size() < 5000) {
    engine::Node* n = stack.back();
    stack.pop_back();
    out.push_back(n->Path());
    for (int i = 0; i < n->childCount(); ++i) stack.push_back(n->child(i));
  }
  return out;
}

std::vector<std::string> FuzzWorld::FieldNames() const {
  std::vector<std::string> out;
  engine::Scene* s = engine_->activeScene();
  if (!s) return out;
  std::vector<engine::Node*> stack;
  for (int i = 0; i < s->rootCount(); ++i) stack.push_back(s->root(i));
  // The cap counts names and is checked between nodes, so the last node may take the list past
  // 5000. Repeated components use it up too, because duplicates are removed only after the walk.
  while (!stack.empty() && out.size() < 5000) {
    engine::Node* n = stack.back();
    stack.pop_back();
    for (auto& c : n->components()) {
      NameCollector names;
      c->Reflect(names);
      for (auto& f : names.names) out.push_back(std::string(c->TypeName()) + "." + f);
    }
    for (int i = 0; i < n->childCount(); ++i) stack.push_back(n->child(i));
  }
  std::sort(out.begin(), out.end());
  // unique drops only neighbouring duplicates, so it relies on the sort above.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace fuzz
