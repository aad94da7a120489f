#pragma once
// Records a session: everything from outside the game logic that changes
// the world, so a replay can rebuild the run without the devices, the
// window's clock, the console or the autoplay bot. It hears the input
// system's calls and the console's lines itself; the app tells it of each
// frame, the end of the loop's input step and its own steps (the ad
// network's clock, the panels' focus, the window going to the background).
//
// A console line is kept as the line (minus `frames`, `wait` and `quit`,
// which only pace a script: the frames are recorded anyway) and the input
// calls it makes on the way are not, for the replay runs the line again.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/Console.h"
#include "engine/input/InputCall.h"
#include "engine/input/Platform.h"
#include "engine/input/SessionWriter.h"

namespace engine {

class InputSystem;

class SessionRecorder final : public InputObserver, public Console::LineObserver {
 public:
  explicit SessionRecorder(InputSystem& input);
  ~SessionRecorder() override;
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Starts listening to the input and the console.
  bool Open(const std::filesystem::path& file, const SessionHeader& header, std::string* error);

  void FrameBegins(float realDt, float gameDt);
  void InputStepEnds();
  void LoadScene(int buildIndex);
  void AppPaused(bool paused);
  void AdsTick(float dt);
  void Navigate();

  // Stops listening and writes the end record.
  bool Finish(uint64_t worldHash, std::string* error);
  uint64_t frames() const { return writer_.frames(); }
  uint64_t bytesWritten() const { return writer_.bytesWritten(); }

  void OnInputCall(const InputCall& call) override;
  void LineBegins(const std::string& line) override;
  void LineEnds() override;

 private:
  void Add(const SessionEvent& e);
  void Detach();

  InputSystem& input_;
  SessionWriter writer_;
  // After the frame's input step, events carry the phase they came in.
  bool afterInputStep_ = false;
  int phase_ = 0;
  bool listening_ = false;
  int lineDepth_ = 0;
  // What the platform and the screen were as last recorded; a change is
  // recorded before the next event.
  int platform_ = -1;
  Vec2 screen_{-1};
  // Calls repeated every frame with the same values change nothing: only
  // changes are kept.
  bool blocked_ = false;
  std::vector<std::string> live_;
  bool mouseDrivesAxes_ = true;
};

}  // namespace engine
