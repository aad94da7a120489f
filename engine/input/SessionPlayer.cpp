/*
 * Walks a recording's runs and hands out the current frame's events in stages. `NextFrame` picks
 * the frame and rewinds the event cursor; the input step, the phases and the rest then advance
 * that same cursor, so an event plays once per frame and the stages must be called in that order.
 */
#include "engine/input/SessionPlayer.h"

#include "engine/input/InputSystem.h"
#include "engine/input/Platform.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
const std::vector<SessionEvent> kNoEvents;

// The number comes from a file, so it is matched against the known values before being cast;
// others are ignored.
bool KnownPlatform(int id) {
  for (Platform p : {Platform::EditorMac, Platform::EditorWindows, Platform::IPhone, Platform::Android, Platform::Linux})
    if (int(p) == id) return true;
  return false;
}
}  // namespace

SessionPlayer::SessionPlayer(SessionRecording recording, InputSystem& input)
    : recording_(std::move(recording)), input_(input) {}

void SessionPlayer::Play(const SessionEvent& e) {
  using K = SessionEvent::Kind;
  switch (e.kind) {
    case K::Input: return input_.Apply(e.input);
    case K::Platform:
      if (KnownPlatform(e.number)) SetPlatform(Platform(e.number));
      return;
    case K::Screen:
      SetScreenSize(e.size);
      // Breaks instead of returning, so `onEvent` hears of the new size too, after it has been
      // applied.
      break;
    case K::HookEnd:
    case K::Phase: return;
    default: break;
  }
  if (onEvent) onEvent(e);
}

void SessionPlayer::PlayPrologue() {
  for (const SessionEvent& e : recording_.prologue) Play(e);
}

bool SessionPlayer::NextFrame() {
  if (run_ >= recording_.runs.size()) return false;
  // The first call only enters run 0. With runs of 1 and 3 frames, the second call moves to run 1,
  // the next two stay in it, and the fifth returns false.
  if (frame_ > 0 && ++inRun_ >= recording_.runs[run_].count) {
    ++run_;
    inRun_ = 0;
  }
  next_ = 0;
  if (run_ >= recording_.runs.size()) return false;
  ++frame_;
  return true;
}

const std::vector<SessionEvent>& SessionPlayer::Events() const {
  if (run_ >= recording_.runs.size() || !recording_.runs[run_].events) return kNoEvents;
  return *recording_.runs[run_].events;
}

float SessionPlayer::realDt() const { return run_ < recording_.runs.size() ? recording_.runs[run_].realDt : 0; }
float SessionPlayer::gameDt() const { return run_ < recording_.runs.size() ? recording_.runs[run_].gameDt : 0; }

void SessionPlayer::PlayInputStep() {
  const auto& events = Events();
  while (next_ < events.size()) {
    const SessionEvent& e = events[next_++];
    // The marker is consumed, leaving the cursor on the first event after the input step.
    if (e.kind == SessionEvent::Kind::HookEnd) return;
    Play(e);
  }
}

void SessionPlayer::PlayPhase(FramePhase phase) {
  if (phase <= FramePhase::Input) return;  // PlayInputStep's
  const auto& events = Events();
  while (next_ < events.size()) {
    const SessionEvent& e = events[next_];
    // Between frames comes after every phase: PlayRest's.
    const bool later = e.number == int(FramePhase::BetweenFrames) || e.number > int(phase);
    // Stops without consuming the marker, so a later phase resumes here. Markers already due are
    // stepped over, which also catches up on earlier phases.
    if (e.kind == SessionEvent::Kind::Phase && later) return;
    if (e.kind == SessionEvent::Kind::HookEnd) return;  // the input step has not run
    Play(e);
    ++next_;
  }
}

void SessionPlayer::PlayRest() {
  const auto& events = Events();
  while (next_ < events.size()) Play(events[next_++]);
}

}  // namespace engine
