#pragma once
// The SDL backend of the input system: turns SDL events into the input
// system's device-neutral events. The window loop hands it every event:
//
//   engine::SdlInput sdlInput(input);
//   sdlInput.Start();                       // after SDL_Init(SDL_INIT_VIDEO)
//   input.BeginFrame();
//   while (SDL_PollEvent(&event)) sdlInput.HandleEvent(&event);
//   input.Update(realDelta);
//
// Window events (resize, focus) are read here and also left to the app.
#include <memory>

union SDL_Event;

namespace engine {

class InputSystem;

class SdlInput {
 public:
  explicit SdlInput(InputSystem& input);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // Opens the game-controller subsystem and the pads already plugged in.
  // Without it keyboard, mouse and touch still work; false then, logged.
  bool Start();
  // True when the event was input and is fully handled here.
  bool HandleEvent(const SDL_Event& event);
  bool HandleEvent(const void* sdlEvent) { return HandleEvent(*static_cast<const SDL_Event*>(sdlEvent)); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A touch screen (not a touch-pad) is attached. Needs SDL's video subsystem.
bool SdlTouchScreenPresent();

}  // namespace engine
