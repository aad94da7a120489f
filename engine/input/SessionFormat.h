#pragma once
// What a session recording holds. A file is a header (format version, the
// build that wrote it, the world's seed, the saved game at the start), the
// events before the first frame, then one record per frame: the frame's real
// and game time step and what happened in it, in order. The events of one
// frame up to `HookEnd` happened in the loop's input step (between the
// frame's start and the simulation); the rest after it, up to the next
// frame, each run of them marked with the phase of the frame it came in.
// Frames the same as the one before are stored as a repeat count.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/PrefStore.h"
#include "engine/input/InputCall.h"

namespace engine {

// Readers refuse newer formats; bump on any change to the byte layout.
inline constexpr uint32_t kSessionFormatVersion = 1;

struct SessionEvent {
  // The values are written to recordings: append, never renumber.
  enum class Kind : uint8_t {
    Input = 1,  // input: a call on the input system
    Console,    // text: a console line (typed or from a script)
    AppPause,   // number: 1 the application went to the background, 0 back
    LoadScene,  // number: the build index loaded at start-up
    Platform,   // number: the platform identifier the game now sees
    Screen,     // size: the size the game is drawn at
    AdsTick,    // value: seconds the ad network's clock moved
    Navigate,   // the panels' keyboard and pad focus took its step
    HookEnd,    // the loop's input step ended; the simulation runs next
    Phase,      // number: the FramePhase the events after it came in
  };
  Kind kind = Kind::Input;
  InputCall input;
  std::string text;
  int number = 0;
  float value = 0;
  Vec2 size{0};

  bool operator==(const SessionEvent&) const = default;
};

// `count` frames in a row with the same steps and events.
struct SessionFrameRun {
  float realDt = 0, gameDt = 0;
  std::shared_ptr<const std::vector<SessionEvent>> events;
  uint64_t count = 1;
};

struct SessionHeader {
  uint32_t formatVersion = kSessionFormatVersion;
  std::string build;  // the version of the game that recorded it
  uint64_t seed = 1;
  bool noAds = false;
  std::vector<PrefWrite> prefs;  // the saved game when recording started
};

struct SessionRecording {
  SessionHeader header;
  std::vector<SessionEvent> prologue;  // before the first frame
  std::vector<SessionFrameRun> runs;
  uint64_t frames = 0;     // the sum of the runs' counts
  uint64_t worldHash = 0;  // the world when recording ended
};

}  // namespace engine
