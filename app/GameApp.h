#pragma once
// Owns the engine and the platform services for one run and drives the
// frame loop: a window when there is a display, headless otherwise.
#include <filesystem>
#include <memory>
#include <optional>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"

namespace engine {
struct SessionEvent;
struct SessionRecording;
}

class GameApp {
 public:
  explicit GameApp(CommandLine cmd);
  ~GameApp();
  int Run();

 private:
  bool Setup();
  int RunHeadless();
  int RunScript();
  int RunDemo();
  int RunWindowed();
  bool WantWindow() const;
  void SetupInput();
  void SetupAds();
  void SetupAudio();
  void SetupWorldSystems(const std::filesystem::path& dataDir);
  // Keyboard and pad focus on the panels, once a frame after input.
  void NavigatePanels();
  void AddOverlays();
  // Keeps the game's named inputs from the game while the console is open
  // or a panel or an ad covers play. Call before the input's Update.
  void GateInput();
  bool PointerFree() const;
  void ConsoleKeys();

  // Session recording and replay (GameAppSession.cpp).
  bool RecordsOrReplays() const { return !cmd_.record.empty() || !cmd_.replay.empty(); }
  std::optional<engine::SessionRecording> OpenReplay();
  void ReplayOptions(const engine::SessionRecording& recording, engine::Engine::Options& opts);
  bool StartRecording();
  int FinishRecording(int exitCode);
  // Loads the first scene (none for a negative index); a recording starts
  // watching the frames here.
  bool LoadStartScene(int buildIndex);
  void TickAds();
  void SetAppPaused(bool paused);
  int RunReplay();
  void PlayEvent(const engine::SessionEvent& event);

  CommandLine cmd_;
  std::unique_ptr<engine::Engine> engine_;
  struct Platform;
  std::unique_ptr<Platform> platform_;
  bool windowed_ = false;
};
