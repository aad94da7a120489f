#pragma once
// Plays a session recording back frame by frame. Input calls go to the
// input system and the platform and screen settings are applied here; the
// rest (console lines, the scene loaded at start, the application's pause,
// the ad network's clock, the panels' focus) goes to `onEvent` for the app,
// which drives the frames with the recorded steps:
//
//   player.PlayPrologue();
//   engine.onPhase = [&](FramePhase p) { player.PlayPhase(p); };
//   while (player.NextFrame()) {
//     // in the frame's input step: player.PlayInputStep();
//     engine.Frame(player.realDt());
//     player.PlayRest();
//   }
// An event recorded during the simulation (the autoplay bot's, after
// Update) plays as the frame enters the phase it came in.
#include <cstdint>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/input/SessionFormat.h"

namespace engine {

class InputSystem;

class SessionPlayer {
 public:
  SessionPlayer(SessionRecording recording, InputSystem& input);

  const SessionRecording& recording() const { return recording_; }
  std::function<void(const SessionEvent&)> onEvent;

  void PlayPrologue();
  // Moves to the next frame; false when every frame has played.
  bool NextFrame();
  uint64_t frame() const { return frame_; }  // 1 for the first
  float realDt() const;
  float gameDt() const;
  void PlayInputStep();
  // The events recorded in this phase of the frame or an earlier one.
  void PlayPhase(FramePhase phase);
  void PlayRest();

 private:
  void Play(const SessionEvent& e);
  const std::vector<SessionEvent>& Events() const;

  SessionRecording recording_;
  InputSystem& input_;
  size_t run_ = 0;
  uint64_t inRun_ = 0;
  uint64_t frame_ = 0;
  size_t next_ = 0;  // the next event of the current frame
};

}  // namespace engine
