#pragma once
// Owns the engine and the platform services for one run and drives the
// frame loop: a window when there is a display, headless otherwise.
#include <filesystem>
#include <memory>

#include "app/CommandLine.h"

namespace engine {
class Engine;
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

  CommandLine cmd_;
  std::unique_ptr<engine::Engine> engine_;
  struct Platform;
  std::unique_ptr<Platform> platform_;
  bool windowed_ = false;
};
