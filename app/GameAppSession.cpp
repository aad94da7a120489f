// GameApp's session recording (--record) and replay (--replay).
//
// A recording starts with the saved game and the seed, then keeps what
// comes from outside the game logic: the input system's calls (devices,
// the scripted source, the bot), console lines, the window going to the
// background, and each frame's real and game step. A replay runs the same
// frames with the recorded steps on an in-memory copy of the saved game
// (the player's own is never touched), in a window or headless alike, and
// ends by printing the world's hash and whether it matches the recording's.
#include <cstring>
#include <iostream>

#include "app/GameApp.h"
#include "app/GameAppPlatform.h"
#include "engine/core/Console.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/WorldHash.h"
#include "engine/input/SessionReader.h"

#ifndef LONGSHOT_BUILD_VERSION
#define LONGSHOT_BUILD_VERSION "unknown"
#endif

namespace {
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}
}  // namespace

std::optional<engine::SessionRecording> GameApp::OpenReplay() {
  std::string error;
  auto recording = engine::ReadSessionFile(cmd_.replay, &error);
  if (!recording) {
    engine::Log::Error("longshot: cannot replay " + error);  // error names the file
    return std::nullopt;
  }
  const std::string& build = recording->header.build;
  if (build != LONGSHOT_BUILD_VERSION) {
    const std::string what = "longshot: " + cmd_.replay.string() + " was recorded by build " + build +
                             ", this is build " + LONGSHOT_BUILD_VERSION;
    if (!cmd_.replayAnyBuild) {
      engine::Log::Error(what + "; refusing to replay it (--replay-any-build plays it anyway)");
      return std::nullopt;
    }
    engine::Log::Warning(what + "; playing it anyway, the world may not end the same");
  }
  return recording;
}

void GameApp::ReplayOptions(const engine::SessionRecording& recording, engine::Engine::Options& opts) {
  opts.seed = recording.header.seed;
  cmd_.noAds = recording.header.noAds;
  opts.prefs = engine::MakeMemoryPrefStore();
  opts.prefs->SetMany(recording.header.prefs);
}

bool GameApp::StartRecording() {
  engine::SessionHeader header;
  header.build = LONGSHOT_BUILD_VERSION;
  header.seed = cmd_.seed;
  header.noAds = cmd_.noAds;
  header.prefs = engine_->prefs().Entries();
  platform_->recorder = std::make_unique<engine::SessionRecorder>(platform_->input);
  std::string error;
  if (!platform_->recorder->Open(cmd_.record, header, &error)) {
    engine::Log::Error("longshot: cannot record: " + error);
    return false;
  }
  return true;
}

int GameApp::FinishRecording(int exitCode) {
  const engine::WorldHash hash = engine::HashWorld(*engine_);
  std::cout << hash.Line() << std::endl;
  engine::SessionRecorder& recorder = *platform_->recorder;
  std::string error;
  if (!recorder.Finish(hash.total, &error)) {
    engine::Log::Error("longshot: " + error);
    return exitCode != 0 ? exitCode : 2;
  }
  engine::Log::Info("longshot: recorded " + std::to_string(recorder.frames()) + " frames into " +
                    cmd_.record.string() + " (" + std::to_string(recorder.bytesWritten()) + " bytes)");
  return exitCode;
}

bool GameApp::LoadStartScene(int buildIndex) {
  if (engine::SessionRecorder* recorder = platform_->recorder.get()) {
    // Every frame from here on: its steps, then the loop's input step, then
    // (after the marker) whatever happens until the next frame.
    engine_->beforeFrame = [this, recorder, inner = std::move(engine_->beforeFrame)] {
      const engine::Clock& c = engine_->clock();
      recorder->FrameBegins(c.unscaledDeltaTime, c.deltaTime);
      if (inner) inner();
      recorder->InputStepEnds();
    };
    if (buildIndex >= 0) recorder->LoadScene(buildIndex);
  }
  return buildIndex < 0 || engine_->LoadSceneNow(buildIndex);
}

void GameApp::TickAds() {
  if (!platform_->localAds) return;
  const float dt = engine_->clock().unscaledDeltaTime;
  if (platform_->recorder) platform_->recorder->AdsTick(dt);
  platform_->localAds->Tick(dt);
}

void GameApp::SetAppPaused(bool paused) {
  if (platform_->recorder) platform_->recorder->AppPaused(paused);
  engine_->SetApplicationPaused(paused);
}

void GameApp::PlayEvent(const engine::SessionEvent& e) {
  using K = engine::SessionEvent::Kind;
  const std::string at = "replay: frame " + std::to_string(platform_->player->frame()) + ": ";
  switch (e.kind) {
    case K::Console: {
      // The bot stays off in a replay: its input calls are in the recording.
      const std::vector<std::string> words = engine::Console::Split(e.text);
      if (!words.empty() && (words[0] == "autoplay" || words[0] == "playout")) return;
      const engine::CommandResult r = engine::Console::Execute(e.text, [](const std::string&) {});
      if (!r.ok) engine::Log::Warning(at + "console line \"" + e.text + "\" failed: " + r.error);
      return;
    }
    case K::AppPause: return engine_->SetApplicationPaused(e.number != 0);
    case K::LoadScene:
      if (!engine_->LoadSceneNow(e.number)) engine::Log::Warning(at + "scene " + std::to_string(e.number) + " failed to load");
      return;
    case K::Screen: return platform_->focus.SetScreenSize(e.size);
    case K::AdsTick:
      if (platform_->localAds) platform_->localAds->Tick(e.value);
      return;
    case K::Navigate: return NavigatePanels();
    default: return;
  }
}

namespace {
// The size the recording was drawn at, for the replay's window.
engine::Vec2 RecordedScreen(const engine::SessionRecording& r, engine::Vec2 fallback) {
  for (const engine::SessionEvent& e : r.prologue)
    if (e.kind == engine::SessionEvent::Kind::Screen) return e.size;
  return fallback;
}
}  // namespace

int GameApp::RunReplay() {
  engine::SessionPlayer& player = *platform_->player;
  const engine::SessionRecording& recording = player.recording();
  if (WantWindow()) {
    engine::RenderOptions o;
    o.mode = engine::RenderMode::Windowed;
    const engine::Vec2 size = RecordedScreen(recording, engine::Vec2(cmd_.width, cmd_.height));
    o.width = int(size.x);
    o.height = int(size.y);
    o.vsync = cmd_.vsync;
    o.frameCap = cmd_.fpsCap;
    o.contentDir = cmd_.contentDir;
    if (auto preset = engine::ParsePreset(cmd_.graphics)) o.quality = engine::RenderQuality::For(*preset);
    std::string error;
    platform_->render = engine::RenderDevice::Create(o, &error);
    if (!platform_->render) engine::Log::Warning("longshot: no window (" + error + "); replaying headless");
  }
  engine::RenderDevice* device = platform_->render.get();
  if (device) {
    windowed_ = true;
    engine_->SetService<engine::RenderDevice>(device);
    AddOverlays();
  }
  player.onEvent = [this](const engine::SessionEvent& e) { PlayEvent(e); };
  // The window's own events keep it alive; none of them reaches the game.
  engine_->beforeFrame = [device, &player] {
    if (device) device->PollEvents([](const void*, bool) {});
    player.PlayInputStep();
  };
  engine_->afterFrame = [this, device](float alpha) {
    if (!device) return;
    device->RenderFrame(engine_->activeScene(), alpha);
    device->Present();
  };

  engine_->onPhase = [&player](engine::FramePhase p) { player.PlayPhase(p); };
  player.PlayPrologue();
  uint64_t divergedAt = 0;
  bool stopped = false;
  while (player.NextFrame()) {
    if (engine_->quitRequested() || (device && device->quitRequested())) {
      stopped = true;
      break;
    }
    engine_->Frame(player.realDt());
    if (!divergedAt && !SameBits(engine_->clock().deltaTime, player.gameDt())) {
      divergedAt = player.frame();
      engine::Log::Warning("replay: frame " + std::to_string(divergedAt) + " ran a game step of " +
                           std::to_string(engine_->clock().deltaTime) + " s, the recording " +
                           std::to_string(player.gameDt()) + " s: the replay has left the recorded run");
    }
    player.PlayRest();
  }
  engine_->beforeFrame = nullptr;
  engine_->afterFrame = nullptr;
  engine_->onPhase = nullptr;

  const engine::WorldHash hash = engine::HashWorld(*engine_);
  std::cout << hash.Line() << std::endl;
  if (stopped) {
    std::cout << "replay stopped at frame " << player.frame() << " of " << recording.frames << std::endl;
    return 0;
  }
  if (hash.total != recording.worldHash) {
    std::cout << "replay differs from the recording: it ended with worldhash " << Hex(recording.worldHash)
              << std::endl;
    return 1;
  }
  std::cout << "replay matches the recording (" << recording.frames << " frames)" << std::endl;
  return 0;
}
