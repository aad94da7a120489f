/*
 * Turns input calls, console lines and the app's own notices into session events and hands them to
 * the writer. Events pass through Add, which puts a change of platform, screen or phase in front
 * of the event that follows it. Recording lasts from a successful Open to Finish or destruction;
 * outside it the app's notices do nothing. Within a frame the order matters: FrameBegins first,
 * then the input events, then InputStepEnds, after which events carry their phase.
 */
#include "engine/input/SessionRecorder.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
// Lines that only pace a script; the frames they run are recorded.
bool PacesScript(const std::string& line) {
  const std::vector<std::string> words = Console::Split(line);
  if (words.empty()) return true;  // blank or a comment
  return words[0] == "frames" || words[0] == "wait" || words[0] == "quit";
}
}  // namespace

SessionRecorder::SessionRecorder(InputSystem& input) : input_(input) {}

SessionRecorder::~SessionRecorder() { Detach(); }

bool SessionRecorder::Open(const std::filesystem::path& file, const SessionHeader& header, std::string* error) {
  // The writer opens first, so a failed open leaves neither observer set.
  if (!writer_.Open(file, header, error)) return false;
  input_.SetObserver(this);
  Console::SetLineObserver(this);
  listening_ = true;
  return true;
}

void SessionRecorder::Detach() {
  // Makes a second call harmless, as when the destructor follows Finish, and keeps a recorder that
  // never opened from clearing observers it did not set.
  if (!listening_) return;
  input_.SetObserver(nullptr);
  Console::SetLineObserver(nullptr);
  listening_ = false;
}

void SessionRecorder::Add(const SessionEvent& e) {
  // The platform and the screen are process-wide settings the game reads at
  // any time; a change lands in the recording before whatever follows it.
  const int platform = int(GetPlatform());
  if (platform != platform_) {
    platform_ = platform;
    SessionEvent p;
    p.kind = SessionEvent::Kind::Platform;
    p.number = platform;
    writer_.Add(p);
  }
  const Vec2 screen = ScreenSize();
  if (screen != screen_) {
    screen_ = screen;
    SessionEvent s;
    s.kind = SessionEvent::Kind::Screen;
    s.size = screen;
    writer_.Add(s);
  }
  // Up to the end of the input step the phase is not written; after it, a phase record appears
  // only when the phase differs from the last one.
  if (afterInputStep_) {
    const Engine* engine = Engine::Current();
    const int phase = int(engine ? engine->phase() : FramePhase::BetweenFrames);
    if (phase != phase_) {
      phase_ = phase;
      SessionEvent p;
      p.kind = SessionEvent::Kind::Phase;
      p.number = phase;
      writer_.Add(p);
    }
  }
  writer_.Add(e);
}

void SessionRecorder::FrameBegins(float realDt, float gameDt) {
  if (!listening_) return;
  writer_.BeginFrame(realDt, gameDt);
  afterInputStep_ = false;
}

void SessionRecorder::InputStepEnds() {
  SessionEvent e;
  e.kind = SessionEvent::Kind::HookEnd;
  if (!listening_) return;
  Add(e);
  afterInputStep_ = true;
  // Set after Add, so the step's end carries no phase itself. Later events still in the Input
  // phase add no record; the first one in another phase does.
  phase_ = int(FramePhase::Input);
}

void SessionRecorder::LoadScene(int buildIndex) {
  SessionEvent e;
  e.kind = SessionEvent::Kind::LoadScene;
  e.number = buildIndex;
  if (listening_) Add(e);
}

void SessionRecorder::AppPaused(bool paused) {
  SessionEvent e;
  e.kind = SessionEvent::Kind::AppPause;
  e.number = paused ? 1 : 0;
  // A pause caused by a console line is left out, since replaying that line causes it again.
  if (listening_ && lineDepth_ == 0) Add(e);
}

void SessionRecorder::AdsTick(float dt) {
  SessionEvent e;
  e.kind = SessionEvent::Kind::AdsTick;
  e.value = dt;
  if (listening_) Add(e);
}

void SessionRecorder::Navigate() {
  SessionEvent e;
  e.kind = SessionEvent::Kind::Navigate;
  if (listening_) Add(e);
}

void SessionRecorder::OnInputCall(const InputCall& call) {
  if (!listening_ || lineDepth_ > 0) return;
  using K = InputCall::Kind;
  if (call.kind == K::GameInputBlocked) {
    // Both values must match for the call to be dropped, so a change in the live list alone is
    // still recorded.
    if (call.on == blocked_ && call.live == live_) return;
    blocked_ = call.on;
    live_ = call.live;
  } else if (call.kind == K::MouseMotionDrivesAxes) {
    if (call.on == mouseDrivesAxes_) return;
    mouseDrivesAxes_ = call.on;
  }
  SessionEvent e;
  e.input = call;
  Add(e);
}

void SessionRecorder::LineBegins(const std::string& line) {
  // The depth rises for pacing lines too, because LineEnds lowers it again. A line begun inside
  // another sees a depth of 1 or more and is skipped: the replay reaches it through the outer
  // line.
  if (lineDepth_++ > 0 || PacesScript(line)) return;
  SessionEvent e;
  e.kind = SessionEvent::Kind::Console;
  e.text = line;
  Add(e);
}

void SessionRecorder::LineEnds() {
  // If listening starts while a line is running, its end arrives without a begin; the depth must
  // not drop below 0.
  if (lineDepth_ > 0) --lineDepth_;
}

bool SessionRecorder::Finish(uint64_t worldHash, std::string* error) {
  // Detaching first keeps further input and console events from landing after the end record.
  Detach();
  return writer_.Finish(worldHash, error);
}

}  // namespace engine
