#include "app/GameApp.h"
#include "app/GameAppPlatform.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>

#include "engine/core/DataDir.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"
#include "engine/core/SceneFile.h"
#include "engine/core/ScriptRunner.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/ads/NullAdNetwork.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Console.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "contracts/PrefKeys.h"
#include "engine/input/TouchOverlay.h"
#include "flow/TouchLayoutEditor.h"
#include "engine/render/ConsoleOverlay.h"
#include "engine/render/FpsOverlay.h"
#include "engine/render/RenderDevice.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/input/FocusNavigator.h"
#include "engine/ui/ConsoleView.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/Text.h"
#include "engine/core/UrlOpener.h"
#include "autoplay/Autoplay.h"
#include "autoplay/AutoplayBot.h"
#include "flow/Bindings.h"
#include "flow/SettingRows.h"

namespace {
// Build order of the scenes: 0 the menu, 1 the mission.
// 2: the older first-person controller's test yard; 3: the allies' yard.
const std::vector<std::string> kBuildScenes = {"scenes/menu.json", "scenes/mission.json", "scenes/controller_test.json",
                                               "scenes/ally_test.json"};
}  // namespace

GameApp::GameApp(CommandLine cmd) : cmd_(std::move(cmd)) {}
GameApp::~GameApp() {
  // The scene goes first (its objects talk to the services), then the
  // services (the ad network's handlers hold the engine's queue), then the engine.
  if (engine_) engine_->SetScene(nullptr);
  platform_.reset();
  engine_.reset();
}

bool GameApp::WantWindow() const {
  if (cmd_.headless || !cmd_.exec.empty()) return false;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

bool GameApp::Setup() {
  const std::filesystem::path dataDir = cmd_.dataDir ? *cmd_.dataDir : engine::DefaultDataDir();
  const std::filesystem::path prefsFile = dataDir / engine::kPrefsFileName;
  if (cmd_.freshData) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(prefsFile.string() + suffix, ec);
  }
  if (!std::filesystem::is_directory(cmd_.contentDir)) {
    engine::Log::Error("longshot: content folder " + cmd_.contentDir.string() + " does not exist (see --content)");
    return false;
  }
  engine::Engine::Options opts;
  opts.contentDir = cmd_.contentDir;
  opts.buildScenes = kBuildScenes;
  opts.seed = cmd_.seed;
  std::optional<engine::SessionRecording> replay;
  if (!cmd_.replay.empty()) {
    replay = OpenReplay();
    if (!replay) return false;
    ReplayOptions(*replay, opts);
  } else {
    opts.prefs = engine::OpenSqlitePrefStore(prefsFile);
  }
  engine::SetContentRoot(cmd_.contentDir);
  engine_ = std::make_unique<engine::Engine>(std::move(opts));
  platform_ = std::make_unique<Platform>();
  SetupInput();
  SetupAds();
  SetupAudio();
  SetupWorldSystems(dataDir);
  // A replay plays the bot's recorded input instead of the bot.
  Autoplay::Install({cmd_.autoplay && cmd_.replay.empty(), cmd_.botSkill, cmd_.seed, !cmd_.replay.empty()});
  if (replay) platform_->player = std::make_unique<engine::SessionPlayer>(std::move(*replay), platform_->input);
  if (!cmd_.record.empty() && !StartRecording()) return false;
  // What the window would do with the mouse now, for scripts: free (a
  // pointer) or captured for looking (desktop play).
  engine::Console::RegisterQuery("pointerfree", 0, 0, "pointerfree (true while the pointer is not captured for looking)",
                                 [this](const engine::Args&) {
                                   const bool free = !engine::IsDesktopPlatform() || PointerFree();
                                   return engine::QueryResult::Value(free ? "true" : "false");
                                 });
  // The frame-rate read-out as drawn: "off" in runs that draw nothing.
  engine::Console::RegisterQuery("fpscounter", 0, 0, "fpscounter (on or off, as the last frame drew it)",
                                 [this](const engine::Args&) {
                                   const bool on = platform_->render && platform_->fps.shown();
                                   return engine::QueryResult::Value(on ? "on" : "off");
                                 });
  return true;
}

void GameApp::SetupInput() {
  engine::SetPlatform(engine::ChoosePlatform(cmd_.touch, false));
  auto& input = platform_->input;
  input.LoadConfig((cmd_.contentDir / "input" / "input.cfg").string());
  // The player's own bindings, from the saved game, over the shipped file.
  Bindings::LoadSaved(input);
  engine_->SetService<engine::InputSystem>(&input);
  engine_->SetService<engine::FocusNavigator>(&platform_->focus);
  // Headless frames: scripted input only. The window loop feeds devices
  // between BeginFrame and Update itself.
  engine_->beforeFrame = [this] {
    if (windowed_) return;
    platform_->input.BeginFrame();
    GateInput();
    platform_->input.Update(engine_->clock().unscaledDeltaTime);
    TickAds();
    NavigatePanels();
  };
}

void GameApp::NavigatePanels() {
  if (platform_->recorder) platform_->recorder->Navigate();
  engine::Scene* scene = engine_->activeScene();
  if (!scene) return;
  auto& focus = platform_->focus;
  // A replay gives the focus the recorded screen size instead.
  if (platform_->render && !platform_->player) focus.SetScreenSize(platform_->render->size());
  focus.SetRingVisible(!engine::IsTouchPlatform());
  focus.Update(*scene, platform_->input);
}

void GameApp::SetupWorldSystems(const std::filesystem::path& dataDir) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    engine::RegisterPhysicsModule();
    engine::Engine::RegisterSceneSystem([](engine::Scene& s) { engine::NavigationSystem::Of(s); });
    // The navmesh walks what the static colliders hold.
    engine::NavigationSystem::SetGeometrySource(
        [](engine::Scene& s, std::vector<engine::Vec3>& vertices, std::vector<int>& indices) {
          engine::PhysicsScene::Of(s).GatherStaticGeometry(vertices, indices);
        });
  }
  // Built navmeshes are cached beside the saved game, keyed by the geometry.
  engine::NavigationSystem::SetCacheDirectory(dataDir / "navcache");
  // The mission's mesh is baked when the project is built and ships here.
  engine::NavigationSystem::SetShippedDirectory(cmd_.contentDir / "navmesh");
}

void GameApp::SetupAudio() {
  // Headless runs use the silent device: its clock follows the frames, so a
  // seeded run stays reproducible (the weapons' shot clock reads it).
  // Recorded and replayed sessions too: the sound card's clock is not the frames'.
  const bool sound = WantWindow() && !RecordsOrReplays();
  platform_->audio = sound ? engine::OpenAudioDevice() : engine::CreateSilentAudioDevice();
  platform_->clips = std::make_unique<engine::ClipLibrary>(cmd_.contentDir);
  engine::InstallAudioServices(*engine_, *platform_->audio, *platform_->clips);
}

void GameApp::SetupAds() {
  if (cmd_.noAds) {
    platform_->ads = std::make_unique<engine::NullAdNetwork>();
  } else if (WantWindow() && !RecordsOrReplays()) {
    platform_->ads = std::make_unique<engine::LocalAdNetwork>();
  } else {
    // Headless runs and sessions must be reproducible: the ad network's
    // clock follows the frames instead of its own thread.
    engine::LocalAdNetwork::Options o;
    o.manualClock = true;
    auto ads = std::make_unique<engine::LocalAdNetwork>(o);
    platform_->localAds = ads.get();
    platform_->ads = std::move(ads);
  }
  engine_->SetService<engine::AdNetwork>(platform_->ads.get());
}

void GameApp::AddOverlays() {
  engine::RenderDevice& device = *platform_->render;
  platform_->touchOverlay = std::make_unique<engine::TouchOverlay>(platform_->input.touch());
  device.AddOverlay(platform_->touchOverlay.get(), engine::DrawLayer::kTouchControls);
  platform_->touchEdit = std::make_unique<TouchEditOverlay>();
  device.AddOverlay(platform_->touchEdit.get(), engine::DrawLayer::kPanels + 5);
  if (platform_->ads) {
    using Part = engine::AdOverlay::Part;
    platform_->adBanner = std::make_unique<engine::AdOverlay>(*platform_->ads, Part::Banner);
    platform_->adScreen = std::make_unique<engine::AdOverlay>(*platform_->ads, Part::FullScreen);
    device.AddOverlay(platform_->adBanner.get(), engine::DrawLayer::kBanner);
    device.AddOverlay(platform_->adScreen.get(), engine::DrawLayer::kFullScreenAd);
  }
  // Over play and the menus, under the pause and result panels.
  device.AddOverlay(&platform_->fps, engine::DrawLayer::kBanner + 1);
  platform_->fps.SetFrameStats(&device.stats());
  platform_->consoleOverlay = std::make_unique<engine::ConsoleOverlay>(platform_->console);
  device.AddOverlay(platform_->consoleOverlay.get(), engine::DrawLayer::kConsole);
}

namespace {
bool AdOnScreen(const engine::AdNetwork* ads) {
  return ads && ads->ViewState().kind != engine::AdViewState::Kind::None;
}
}  // namespace

void GameApp::GateInput() {
  // The console keeps its own key; a panel also the pause key that closes it
  // and the keys and pad buttons that move its focus (Escape closes an ad).
  static const std::vector<std::string> kConsoleLive = {"Console", "Fullscreen"};
  static const std::vector<std::string> kPanelLive = {"Console", "Fullscreen", "Pause",   "UI Up",     "UI Down",
                                                      "UI Left", "UI Right",   "UI Next", "UI Submit", "UI Cancel"};
  const engine::Scene* scene = engine_->activeScene();
  const bool console = platform_->console.open();
  const TouchLayoutEditor* edit = TouchLayoutEditor::Current();
  const bool covered = (scene && engine::ModalPanel::AnyShown(*scene)) || AdOnScreen(platform_->ads.get()) ||
                       platform_->focus.scope() != nullptr || (edit && edit->isOpen());
  platform_->input.SetGameInputBlocked(console || covered, console ? kConsoleLive : kPanelLive);
}

bool GameApp::PointerFree() const {
  const engine::Scene* scene = engine_->activeScene();
  return platform_->console.open() || engine_->clock().timeScale <= 0 || AdOnScreen(platform_->ads.get()) ||
         (scene && engine::ModalPanel::AnyShown(*scene)) || platform_->focus.scope() != nullptr;
}

int GameApp::Run() {
  if (!Setup()) return 2;
  if (platform_->player) return RunReplay();
  const int code = WantWindow() ? RunWindowed() : RunHeadless();
  return platform_->recorder ? FinishRecording(code) : code;
}

int GameApp::RunHeadless() {
  if (cmd_.offscreen) {
    // Pictures without a window: every frame is drawn into an offscreen
    // framebuffer so `screenshot` has something to save.
    engine::RenderOptions o;
    o.mode = engine::RenderMode::Offscreen;
    o.width = cmd_.width;
    o.height = cmd_.height;
    o.contentDir = cmd_.contentDir;
    // Pictures for review and tests are drawn at full quality unless a run
    // asks for a preset, so their pixel positions mean the same every time.
    if (auto preset = engine::ParsePreset(cmd_.graphics)) o.quality = engine::RenderQuality::For(*preset);
    std::string error;
    platform_->render = engine::RenderDevice::Create(o, &error);
    if (!platform_->render) {
      engine::Log::Error("longshot: no offscreen picture: " + error);
      return 2;
    }
    engine_->SetService<engine::RenderDevice>(platform_->render.get());
    platform_->input.SetScreenSize(platform_->render->size());
    AddOverlays();
    engine_->afterFrame = [this](float alpha) {
      platform_->fps.SetShown(PrefKeys::ShowFps.Is(PrefKeys::kOn));
      platform_->render->RenderFrame(engine_->activeScene(), alpha);
      platform_->render->Present();
    };
  }
  return cmd_.exec.empty() ? RunDemo() : RunScript();
}

int GameApp::RunScript() {
  engine::ScriptRunner script;
  std::string error;
  if (!script.Load(cmd_.exec, &error)) {
    engine::Log::Error("longshot: " + error);
    return 2;
  }
  script.print = [](const std::string& s) { std::cout << s << std::endl; };
  script.printError = [](const std::string& s) { std::cerr << "script failed: " << s << std::endl; };
  if (!LoadStartScene(cmd_.startScene)) return 2;
  const float dt = 1.0f / cmd_.headlessFps;
  for (;;) {
    const auto state = script.Step();
    if (state == engine::ScriptRunner::State::Finished) return 0;
    if (state == engine::ScriptRunner::State::Failed) return 1;
    if (engine_->quitRequested()) return 0;
    engine_->Frame(dt);
  }
}

namespace {
// Every active text widget's string, keyed by node path.
std::map<std::string, std::string> VisibleTexts(engine::Scene& scene) {
  std::map<std::string, std::string> out;
  std::vector<engine::Text*> texts;
  for (int i = 0; i < scene.rootCount(); ++i) scene.root(i)->GetComponentsInChildren(texts);
  for (auto* t : texts)
    if (t->isActiveAndEnabled()) out[t->node().Path()] = t->text;
  return out;
}
}  // namespace

int GameApp::RunDemo() {
  // The headless run shows a mission played by the autoplay bot: the report
  // says where the player is and what the HUD shows, until the mission's
  // panel has settled or --seconds of game time have passed.
  const int scene = cmd_.startScene >= 0 ? cmd_.startScene : 1;
  Autoplay::settings().enabled = true;
  if (!LoadStartScene(scene)) return 2;
  std::cout << "Longshot headless demo: scene " << scene << " (" << engine_->activeScene()->name() << "), "
            << "level " << PrefKeys::LevelId.Get() << " played by the autoplay bot (skill " << cmd_.botSkill << "), "
            << cmd_.headlessFps << " fps, seed " << cmd_.seed << "\n";
  const float dt = 1.0f / cmd_.headlessFps;
  // A halted clock (the rate prompt after a result) must not hold the run.
  const long frameCap = long(cmd_.headlessFps * (cmd_.demoSeconds > 0 ? cmd_.demoSeconds + 10 : 20 * 60));
  std::map<std::string, std::string> last;
  double nextReport = 0;
  while (!engine_->quitRequested() && engine_->clock().frameCount < frameCap) {
    if (cmd_.demoSeconds > 0 && engine_->clock().time >= cmd_.demoSeconds) break;
    const AutoplayBot* bot = Autoplay::ActiveBot();
    if (bot && bot->state() == BotState::Done) break;
    engine_->Frame(dt);
    if (engine_->clock().time + 1e-6 < nextReport) continue;
    nextReport += 1.0;
    engine::Scene& s = *engine_->activeScene();
    std::printf("t=%5.1fs", engine_->clock().time);
    if (engine::Node* player = s.FindWithTag("Player")) {
      const engine::Vec3 p = player->position();
      std::printf("  player at (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    }
    if (const AutoplayBot* b = Autoplay::ActiveBot()) std::printf("  bot: %s", b->Describe().c_str());
    std::printf("\n");
    auto now = VisibleTexts(s);
    for (auto& [path, text] : now)
      if (last[path] != text) std::printf("  %s = \"%s\"\n", path.c_str(), text.c_str());
    last = std::move(now);
  }
  Autoplay::settings().enabled = false;
  engine_->Frame(dt);  // the bot lets go of its inputs
  std::cout << "demo finished after " << engine_->clock().frameCount << " frames" << std::endl;
  return 0;
}

void GameApp::ConsoleKeys() {
  engine::ConsoleView& view = platform_->console;
  const engine::InputSystem& input = platform_->input;
  view.Type(input.text());
  if (input.GetKeyDown("backspace")) view.Backspace();
  if (input.GetKeyDown("up")) view.HistoryUp();
  if (input.GetKeyDown("down")) view.HistoryDown();
  if (input.GetKeyDown("pageup")) view.PageUp();
  if (input.GetKeyDown("pagedown")) view.PageDown();
  if (const float wheel = input.mouseWheel().y; wheel != 0) view.Scroll(wheel > 0 ? 3 : -3);
  if (input.GetKeyDown("return") || input.GetKeyDown("kp_enter")) {
    const std::string line = view.Submit();
    view.Print("> " + line);
    auto r = engine::Console::Execute(line, [&](const std::string& s) { view.Print(s); });
    if (!r.ok) view.Print("<color=red>" + r.error + "</color>");
    if (r.quit) engine_->Quit();
  }
}

int GameApp::RunWindowed() {
  engine::RenderOptions o;
  o.mode = engine::RenderMode::Windowed;
  o.width = cmd_.width;
  o.height = cmd_.height;
  o.fullscreen = cmd_.fullscreen;
  o.vsync = cmd_.vsync;
  o.frameCap = cmd_.fpsCapGiven ? cmd_.fpsCap : SavedFrameCap();
  PinFrameCap(cmd_.fpsCapGiven);
  o.contentDir = cmd_.contentDir;
  const auto preset = engine::ParsePreset(cmd_.graphics.empty() ? PrefKeys::Graphics.Get() : cmd_.graphics);
  o.quality = engine::RenderQuality::For(preset.value_or(engine::GraphicsPreset::Medium));
  std::string error;
  platform_->render = engine::RenderDevice::Create(o, &error);
  if (!platform_->render) {
    engine::Log::Warning("longshot: no window (" + error + "); running the headless demo instead");
    return RunDemo();
  }
  engine::RenderDevice& device = *platform_->render;
  windowed_ = true;
  engine_->SetService<engine::RenderDevice>(&device);
  // Only a real window hands store pages to the desktop; other runs record them.
  engine::UrlOpener::SetMode(engine::UrlOpener::Mode::Launch);
  auto& input = platform_->input;
  platform_->sdlInput = std::make_unique<engine::SdlInput>(input);
  platform_->sdlInput->Start();
  engine::SetPlatform(engine::ChoosePlatform(cmd_.touch, engine::SdlTouchScreenPresent()));
  input.SetScreenSize(device.size());
  AddOverlays();

  bool windowAway = false;  // minimised or without focus, as last passed on
  engine_->beforeFrame = [&] {
    input.BeginFrame();
    device.PollEvents([&](const void* ev, bool takenByUI) {
      if (!takenByUI) platform_->sdlInput->HandleEvent(ev);
    });
    // Minimised or in the background, the game stands still as on a phone;
    // only a change is passed on, so `app pause` from the console holds.
    const bool away = device.minimized() || !device.focused();
    if (away != windowAway) {
      windowAway = away;
      SetAppPaused(away);
    }
    GateInput();
    input.Update(engine_->clock().unscaledDeltaTime);
    TickAds();  // when it follows the frames (a recorded session)
    if (input.GetButtonDown("Fullscreen")) device.SetFullscreen(!device.fullscreen());
    if (input.GetButtonDown("Console")) {
      platform_->console.SetOpen(!platform_->console.open());
      GateInput();
      return;
    }
    if (!platform_->console.open()) {
      NavigatePanels();
      return;
    }
    ConsoleKeys();
  };
  engine_->afterFrame = [&](float alpha) {
    // The mouse looks around during play on a desktop; it is a pointer again
    // for the console, a pause, a panel over play or a menu, and an ad.
    const bool panelShown = platform_->focus.scope() != nullptr;
    const bool look = engine::IsDesktopPlatform() && !PointerFree() && !panelShown;
    device.SetMouseCaptured(look);
    input.SetMouseMotionDrivesAxes(look || !engine::IsDesktopPlatform());
    platform_->fps.SetShown(PrefKeys::ShowFps.Is(PrefKeys::kOn));
    device.RenderFrame(engine_->activeScene(), alpha);
    device.Present();
  };

  // The window opens on the menu; --scene 1 goes straight to a mission.
  const int scene = cmd_.startScene >= 0 ? cmd_.startScene : 0;
  if (!LoadStartScene(scene)) return 2;
  auto last = std::chrono::steady_clock::now();
  while (!engine_->quitRequested() && !device.quitRequested()) {
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine_->Frame(dt);
  }
  engine_->beforeFrame = nullptr;
  engine_->afterFrame = nullptr;
  return 0;
}
