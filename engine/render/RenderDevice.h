#pragma once
// The window (or offscreen picture) the game is drawn to, and everything
// drawn on it each frame: the active scene's cameras, its UI canvases and
// fades, and the overlays (engine/render/Overlay.h) other modules hand it:
// the on-screen touch controls, the ad network's views, the console. No SDL or GL type appears here; SDL events reach the app
// as opaque pointers it hands to the input module.
//
//   engine::RenderOptions opt;                  // Windowed 1280x720 by default
//   opt.mode = engine::RenderMode::Offscreen;   // pictures without a window
//   std::string error;
//   auto device = engine::RenderDevice::Create(opt, &error);
//   if (!device) { fatal(error); }
//   eng.SetService<engine::RenderDevice>(device.get());
//   eng.beforeFrame = [&] {
//     device->PollEvents([&](const void* ev, bool takenByUI) {
//       if (!takenByUI) sdlInput.HandleEvent(ev);
//     });
//   };
//   device->AddOverlay(&consoleOverlay, engine::DrawLayer::kConsole);
//   eng.afterFrame = [&](float alpha) {
//     device->RenderFrame(eng.activeScene(), alpha);
//     device->Present();
//   };
//   device->Screenshot("shot.png", &error);
//
// Headless mode opens nothing and draws nothing (the UI's click dispatcher
// still works, on the configured size); Offscreen uses SDL's offscreen
// video driver (EGL, software GL) and is how tests and automation take
// pictures.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderQuality.h"

namespace engine {

class Scene;
class Overlay;
class UIEvents;
class UIRenderer;
struct RenderAssets;

enum class RenderMode { Windowed, Offscreen, Headless };

struct RenderOptions {
  RenderMode mode = RenderMode::Windowed;
  int width = 1280;
  int height = 720;
  std::string title = "Longshot";
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  int frameCap = 60;  // frames per second Present() holds to: 30, 60, or 0 for no cap
  std::filesystem::path contentDir;  // empty: the running engine's
  RenderQuality quality;  // full resolution unless a preset says otherwise
};

struct FrameStats {
  int drawCalls = 0;      // 3D batches, sky, quads and 2D commands
  int meshBatches = 0;
  int instances = 0;
  int culled = 0;
  int distant = 0;  // static detail past its draw distance
  int dropped = 0;  // static detail left out for the preset's triangle budget
  size_t triangles = 0;
  int uiCommands = 0;
  size_t uiVertices = 0;
  double buildMs = 0;     // CPU time to assemble the frame
  float sceneShare = 1;   // of the frame's pixels, those the scene was drawn in (the rest lies under opaque UI)
  int sceneTints = 0;     // UI commands drawn over the scene before its stretch (SceneTints)
};

class RenderDevice {
 public:
  static std::unique_ptr<RenderDevice> Create(const RenderOptions& options, std::string* error);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  RenderMode mode() const;
  bool drawing() const;     // a GL context exists (Windowed or Offscreen)
  Vec2 size() const;        // drawable pixels
  std::string description() const;  // GL version and renderer, for the log

  // --- events ---
  // Every pending SDL event goes to `sink` as a `const SDL_Event*`.
  // Pointer events (mouse buttons and motion, fingers) go to the overlays
  // and the UI's click dispatcher first, top-most first, against the
  // engine's active scene; takenByUI says one of them took the pointer, so
  // the app keeps it from the game. Window resizes and close requests are
  // handled here too.
  using EventSink = std::function<void(const void* sdlEvent, bool takenByUI)>;
  void PollEvents(const EventSink& sink);
  bool quitRequested() const;  // the window's close button

  // --- a frame ---
  // Draws the scene's cameras (interpolated by alpha), its canvases and
  // fades and the overlays into the frame. Once it has built the frame and
  // before it draws it, the frame presented last is shown (windowed, held
  // to the frame cap) or waited for (offscreen): the game builds a frame
  // while the GPU still draws the one before.
  void RenderFrame(Scene* scene, float alpha);
  // Hands the frame to the GPU; the next RenderFrame shows it.
  void Present();
  // Waits for the GPU to finish the frame: what a frame-time benchmark times.
  void WaitForGpu();
  // Frames handed to the GPU and not known to be finished.
  int framesInFlight() const;
  static constexpr int kMaxFramesInFlight = 2;

  // The last rendered frame as a PNG; false with the reason (no GL context
  // in headless mode, unwritable path...).
  bool Screenshot(const std::filesystem::path& png, std::string* error = nullptr);
  // The last rendered frame, RGBA rows top to bottom.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  // --- settings ---
  void SetFullscreen(bool on);
  bool fullscreen() const;
  // First-person look on a desktop: the cursor is hidden and the mouse
  // reports motion without limits. Windowed only; the app releases it for
  // the console, pauses and ads.
  void SetMouseCaptured(bool captured);
  bool mouseCaptured() const;
  void SetVsync(bool on);
  void SetFrameCap(int fps);
  int frameCap() const;
  void SetQuality(const RenderQuality& quality);
  const RenderQuality& quality() const;

  // --- what is drawn over the scene ---
  // The overlay draws at that layer (DrawLayer) until removed; adding it
  // again moves it. The caller keeps it alive.
  void AddOverlay(Overlay* overlay, int layer);
  void RemoveOverlay(Overlay* overlay);

  // --- window state ---
  // The window's focus and minimised state, as its events last said.
  bool focused() const;
  bool minimized() const;

  UIEvents& uiEvents();
  UIRenderer& uiRenderer();
  RenderAssets& assets();
  const FrameStats& stats() const;

 private:
  RenderDevice();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Adds the per-scene system that records poses after physics steps, so
// renderers can interpolate. The device installs it when created; scenes
// loaded afterwards get it.
void InstallRenderInterpolation();

}  // namespace engine
