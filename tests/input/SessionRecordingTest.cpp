// Session recordings: every input call an observer hears makes, applied to
// a second input system, the same state; files come back as written and
// stay small; bad files are refused with a message, never a crash; console
// lines are kept as lines and replay to the same input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/WorldHash.h"
#include "engine/input/Input.h"
#include "engine/input/SessionPlayer.h"
#include "engine/input/SessionReader.h"
#include "engine/input/SessionRecorder.h"
#include "engine/input/SessionWriter.h"

using namespace engine;

namespace {

// One input of each sort: a mouse button, keys, a pad button, and axes fed by keys, mouse travel,
// the wheel and a pad stick. The stick's deadzone of 0.2 lets the test push it to 0.7, outside the
// zone, and then to 0.1, inside it.
const char* kConfig = R"(
button "Fire" = mouse:left, key:lctrl
button "Jump" = key:space, pad:a
button "Console" = key:backquote
axis "Horizontal" positive=key:d negative=key:a gravity=2 sensitivity=4
axis "Mouse X" source=mouse:x sensitivity=0.1 deadzone=0
axis "Wheel" source=mouse:wheel sensitivity=0.1 deadzone=0
axis "Move X" source=pad:leftx deadzone=0.2 sensitivity=2
)";

// A failed ASSERT leaves only this helper: SetConfig is skipped and the calling test runs on,
// already marked as failed.
void Configure(InputSystem& input) {
  InputConfigResult r = ParseInputConfig(kConfig, "test.cfg");
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  input.SetConfig(r.config);
}

// Everything game code can ask of the input system, as one line.
std::string Snapshot(const InputSystem& in) {
  // One string lets a single EXPECT compare the whole state and print both sides on a mismatch.
  // Floats are streamed with the default six significant digits, so smaller differences do not
  // show.
  std::ostringstream s;
  for (const char* b : {"Fire", "Jump", "Console"})
    s << b << ":" << in.GetButton(b) << in.GetButtonDown(b) << in.GetButtonUp(b) << " ";
  // The last four axes are not in kConfig; they belong to the on-screen stick and touch pad that
  // the input system carries.
  for (const char* a : {"Horizontal", "Mouse X", "Wheel", "Move X", "JSHor", "JSVer", "TPadHor", "TPadVer"})
    s << a << ":" << in.GetAxis(a) << "/" << in.GetAxisRaw(a) << " ";
  for (const char* k : {"a", "d", "space", "backquote"}) s << k << ":" << in.GetKey(k) << in.GetKeyDown(k) << " ";
  s << "text:" << in.text() << " mouse:" << in.mousePosition().x << "," << in.mousePosition().y
    << " wheel:" << in.mouseWheel().y << " pads:" << in.padCount() << " blocked:" << in.gameInputBlocked();
  return s.str();
}

// Keeps a copy of each call in the order heard, since the calls are applied to the second system
// only after the live run is over.
struct CallLog final : InputObserver {
  std::vector<InputCall> calls;
  void OnInputCall(const InputCall& c) override { calls.push_back(c); }
};

// Drives one system while logging its calls and storing a snapshot after each Update, then feeds
// the log alone to the second system. That one is compared at each logged Update, the same point
// in the frame at which the live snapshot was taken.
TEST(SessionRecording, HeardCallsAppliedToAnotherInputSystemGiveTheSameStateEveryFrame) {
  SetPlatform(Platform::Android);  // the mouse's left button is also a finger
  InputSystem live, copy;
  Configure(live);
  Configure(copy);
  live.SetScreenSize({800, 600});
  CallLog log;
  live.SetObserver(&log);

  // Each entry is one frame's input, run between BeginFrame and Update; the comma operator keeps
  // the calls in order. Together with the scripted calls below, these must make every InputCall
  // kind at least once, so a newly added kind needs a call in one of the two lists.
  std::vector<std::function<void()>> frames = {
      [&] { live.OnKey("d", true), live.OnMouseMotion({4, 0}, {100, 500}); },
      [&] { live.OnMouseButton(MouseButton::Left, true, {100, 500}), live.OnMouseMotion({30, -10}, {130, 490}); },
      [&] { live.OnMouseButton(MouseButton::Left, false, {130, 490}), live.OnMouseWheel({0, 2}); },
      [&] { live.OnPadConnected(3), live.OnPadButton(3, PadButton::A, true), live.OnPadAxis(3, PadAxis::LeftX, 0.7f); },
      [&] { live.OnPadButton(3, "a", false), live.OnPadAxis(3, "leftx", 0.1f), live.OnText("hé"); },
      [&] { live.OnTouchDown(7, {700, 300}), live.OnTouchMove(7, {650, 280}); },
      [&] { live.OnTouchUp(7, {650, 280}), live.SetMouseMotionDrivesAxes(false), live.OnMouseMotion({9, 9}, {5, 5}); },
      [&] { live.SetMouseMotionDrivesAxes(true), live.SetGameInputBlocked(true, {"Console"}), live.OnKey("space", true); },
      [&] { live.OnKey("backquote", true), live.SetGameInputBlocked(false); },
      [&] { live.ReleaseAll(), live.OnPadDisconnected(3), live.SetScreenSize({1024, 768}); },
      [&] {},
  };
  // Scripted calls come between frames as well as inside them.
  std::vector<std::function<void()>> between = {
      [&] { live.Hold("Fire"); },
      [&] { live.SetAxis("Horizontal", 0.25f), live.Tap("Jump"); },
      [&] { live.Release("Fire"), live.SetAxis("JSHor", -0.5f); },
      [&] { live.ClearAxis("Horizontal"), live.ClearAxis("JSHor"); },
      [&] { live.Hold("Jump"), live.SetAxis("TPadVer", 1); },
      [&] { live.ClearScripted(); },
      [&] { live.Hold("Nobody"); },  // unknown: no effect, nothing heard
  };

  std::vector<std::string> seen;
  for (size_t i = 0; i < frames.size(); ++i) {
    live.BeginFrame();
    frames[i]();
    live.Update(0.05f);
    seen.push_back(Snapshot(live));
    // Runs after the snapshot, so what it changes first shows in the next frame's entry: Fire held
    // after frame 0 appears in seen[1]. There are fewer of these than frames, hence the bound.
    if (i < between.size()) between[i]();
  }
  // Ends the logging before the replay, and before log is destroyed: it is declared after live, so
  // it goes first and must not still be registered there.
  live.SetObserver(nullptr);

  std::set<InputCall::Kind> kinds;
  size_t frame = 0;
  for (const InputCall& c : log.calls) {
    kinds.insert(c.kind);
    copy.Apply(c);
    // Update closes a frame's input, so the copy is complete here and can be compared. The ASSERT
    // guards the index into seen if the log holds more Updates than there were frames.
    if (c.kind == InputCall::Kind::Update) {
      ASSERT_LT(frame, seen.size());
      EXPECT_EQ(Snapshot(copy), seen[frame]) << "frame " << frame;
      ++frame;
    }
  }
  // Without this a log holding no Update at all would pass, as nothing would have been compared.
  EXPECT_EQ(frame, frames.size());
  // Relies on the kinds being numbered from 1 to Last without gaps; a gap would be reported as a
  // kind never made.
  for (int k = 1; k <= int(InputCall::Kind::Last); ++k)
    EXPECT_TRUE(kinds.count(InputCall::Kind(k))) << "the test never makes call kind " << k;
  // The platform is global to the process, so it is set back for the tests that run after this
  // one.
  SetPlatform(Platform::EditorWindows);
}

// --- files ---

class TempFile {
 public:
  // The process id keeps test processes running side by side apart. Within one process the name
  // must differ for each file alive at the same time. Nothing is created on disk here.
  explicit TempFile(const char* name)
      : path_(std::filesystem::temp_directory_path() / (std::string("longshot-") + name + "-" +
                                                       std::to_string(::getpid()))) {}
  ~TempFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }
  // Binary mode stops newline translation from changing the bytes. A file that cannot be opened
  // gives an empty vector.
  std::vector<uint8_t> Bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

// Leaves the event's kind at its default, which has to be the input kind for the comparisons below
// to hold.
SessionEvent InputEvent(InputCall c) {
  SessionEvent e;
  e.input = std::move(c);
  return e;
}
// Covers the events described by a number, a value or a text. A screen size has no parameter here,
// so the caller sets it afterwards.
SessionEvent AppEvent(SessionEvent::Kind kind, int number = 0, float value = 0, std::string text = {}) {
  SessionEvent e;
  e.kind = kind;
  e.number = number;
  e.value = value;
  e.text = std::move(text);
  return e;
}

// One frame's events as a recording would have them.
std::vector<SessionEvent> FrameEvents(float dt, int variant) {
  using K = InputCall::Kind;
  // The same dt and variant must give an equal list, or frames meant to repeat would not. The
  // variant alters the key state, the mouse travel and the pause number: 0 gives key down, travel
  // 0 and pause 0; 1 gives key up, travel 1 and pause 1.
  InputCall update;
  update.kind = K::Update;
  update.value = dt;
  InputCall key{K::Key, 12, 0, variant % 2 == 0};
  InputCall motion;
  motion.kind = K::MouseMotion;
  motion.v = {float(variant), -0.5f};
  motion.w = {640.25f, 360};
  InputCall hold;
  hold.kind = K::Hold;
  hold.name = "Fire";
  InputCall blocked;
  blocked.kind = K::GameInputBlocked;
  blocked.on = true;
  blocked.live = {"Console", "Pause"};
  InputCall touch;
  touch.kind = K::TouchDown;
  // Negative and too large for 32 bits, so a finger id that is narrowed or loses its sign on the
  // way through the file is caught.
  touch.finger = -1234567890123;
  touch.v = {1, 2};
  SessionEvent screen = AppEvent(SessionEvent::Kind::Screen);
  screen.size = {1280, 720};
  // The order is part of what is checked: it runs from the input step through ads, navigation and
  // the end of the hook to events that follow it. The console text has quotes and a space, which
  // must come back unchanged.
  return {InputEvent({K::BeginFrame}), InputEvent(key), InputEvent(motion), InputEvent(blocked), InputEvent(touch),
          InputEvent(update), AppEvent(SessionEvent::Kind::AdsTick, 0, dt), AppEvent(SessionEvent::Kind::Navigate),
          AppEvent(SessionEvent::Kind::HookEnd), InputEvent(hold),
          AppEvent(SessionEvent::Kind::Console, 0, 0, "set \"/A B\" Thing.x 0.5"),
          AppEvent(SessionEvent::Kind::AppPause, variant % 2), screen};
}

// One preference each of int, float and string, so every type the test reads back by position is
// written once.
SessionHeader TestHeader() {
  SessionHeader h;
  h.build = "test-build";
  h.seed = 0x123456789abcdefull;
  h.noAds = true;
  h.prefs = {{"Cash", 500}, {"Look", 0.35f}, {"Sound", std::string("Off")}};
  return h;
}

// Writes the frames given as (dt, variant) pairs; equal pairs in a row make
// equal frames.
void WriteSession(const std::filesystem::path& file, const std::vector<std::pair<float, int>>& frames) {
  // Shows the call order a writer expects: Open, events that precede any frame, then BeginFrame
  // followed by that frame's events, and Finish last. The two events added before the first
  // BeginFrame come back as the prologue.
  SessionWriter w;
  std::string error;
  ASSERT_TRUE(w.Open(file, TestHeader(), &error)) << error;
  w.Add(AppEvent(SessionEvent::Kind::Platform, 11));
  w.Add(AppEvent(SessionEvent::Kind::LoadScene, 1));
  for (auto [dt, variant] : frames) {
    // The game step is half the real one, so a reader that swapped the two or returned one for
    // both would fail.
    w.BeginFrame(dt, dt * 0.5f);
    for (const SessionEvent& e : FrameEvents(dt, variant)) w.Add(e);
  }
  ASSERT_TRUE(w.Finish(0xfeedfacecafebeefull, &error)) << error;
}

TEST(SessionRecording, AFileReadsBackAsWrittenAndEqualFramesCostNextToNothing) {
  TempFile file("roundtrip");
  // Makes 503 frames in three stretches of equal ones: 1 of variant 0, 501 of variant 1 and 1 of
  // variant 2.
  std::vector<std::pair<float, int>> frames = {{1 / 60.0f, 0}, {1 / 60.0f, 1}};
  for (int i = 0; i < 500; ++i) frames.push_back({1 / 60.0f, 1});
  frames.push_back({0.0171f, 2});
  WriteSession(file.path(), frames);

  std::string error;
  auto r = ReadSessionFile(file.path(), &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->header.build, "test-build");
  EXPECT_EQ(r->header.seed, 0x123456789abcdefull);
  EXPECT_TRUE(r->header.noAds);
  ASSERT_EQ(r->header.prefs.size(), 3u);
  EXPECT_EQ(std::get<int>(r->header.prefs[0].value), 500);
  EXPECT_EQ(std::get<float>(r->header.prefs[1].value), 0.35f);
  EXPECT_EQ(std::get<std::string>(r->header.prefs[2].value), "Off");
  EXPECT_EQ(r->worldHash, 0xfeedfacecafebeefull);
  ASSERT_EQ(r->prologue.size(), 2u);
  EXPECT_EQ(r->prologue[1].number, 1);

  // Frame by frame through the player's iteration: the steps and events.
  EXPECT_EQ(r->frames, frames.size());
  InputSystem input;
  std::vector<SessionEvent> heard;
  // The recording is passed without a move because its runs are read again below.
  SessionPlayer player(*r, input);
  player.onEvent = [&](const SessionEvent& e) { heard.push_back(e); };
  size_t n = 0;
  // NextFrame has to unfold the repeats, giving one step per original frame and not one per run.
  // The steps are compared exactly, so floats must survive the file bit for bit.
  while (player.NextFrame()) {
    ASSERT_LT(n, frames.size());
    EXPECT_EQ(player.realDt(), frames[n].first);
    EXPECT_EQ(player.gameDt(), frames[n].first * 0.5f);
    ++n;
  }
  EXPECT_EQ(n, frames.size());
  // Every event, in order, as written (the player's own: its frame).
  size_t at = 0;
  for (const SessionFrameRun& run : r->runs) {
    // Here at is the index of the run's first frame: 0, 1 and 502 for runs of 1, 501 and 1, which
    // pick variants 0, 1 and 2. The choice would hold just as well if equal frames were split over
    // several runs.
    const auto expected = FrameEvents(run.realDt, at == 0 ? 0 : at == 1 ? 1 : at < 502 ? 1 : 2);
    EXPECT_EQ(*run.events, expected) << "frame " << at;
    at += run.count;
  }

  TempFile shorter("roundtrip-short");
  WriteSession(shorter.path(), {{1 / 60.0f, 0}, {1 / 60.0f, 1}, {1 / 60.0f, 1}, {0.0171f, 2}});
  const auto bigger = file.Bytes().size(), smaller = shorter.Bytes().size();
  // Both files hold the same three distinct frames, with the middle one repeated 501 times here
  // and twice there. The subtraction is unsigned, so a long file smaller than the short one would
  // wrap round and fail too.
  EXPECT_LE(bigger - smaller, 2u) << "499 more equal frames should only raise a repeat count";
}

TEST(SessionRecording, BadFilesAreRefusedWithAMessageAndNeverCrash) {
  TempFile file("bad");
  WriteSession(file.path(), {{1 / 60.0f, 0}, {1 / 60.0f, 1}, {1 / 60.0f, 1}});
  const std::vector<uint8_t> good = file.Bytes();
  std::string error;
  ASSERT_TRUE(ParseSession(good, "rec", &error)) << error;

  // Tries each proper prefix, from no bytes to all but the last. Finding the text at position 0
  // with rfind is a starts-with test, so the message must open with the name passed in.
  for (size_t n = 0; n < good.size(); ++n) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    // Cleared so that a message left by the previous try cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(ParseSession(cut, "rec", &error)) << n << " bytes";
    const bool named = error.rfind("rec: truncated", 0) == 0 || error.rfind("rec: not a Longshot", 0) == 0;
    EXPECT_TRUE(named) << n << " bytes: " << error;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    // Flips two bits, so the byte is sure to differ. Which message results depends on the byte
    // hit; the test asks only that there is one.
    bad[i] ^= 0x24;
    error.clear();
    EXPECT_FALSE(ParseSession(bad, "rec", &error)) << "byte " << i;
    EXPECT_FALSE(error.empty()) << "byte " << i;
  }

  // Bodies that pass the checksum but hold nonsense: a newer format, then
  // random bytes. Refused by the parser itself, with the byte it stopped at.
  auto sealed = [](std::vector<uint8_t> body) {
    // Appends what ends a real file: the checksum of the body, then the end magic. With these
    // correct, a refusal has to come from parsing the body.
    SessionEncoder e;
    e.U64(Fnv1a64(body.data(), body.size()));
    body.insert(body.end(), e.out.begin(), e.out.end());
    body.insert(body.end(), std::begin(kSessionEndMagic), std::end(kSessionEndMagic));
    return body;
  };
  // Drops the last 12 bytes, the checksum and end magic, which sealed() writes anew for the
  // changed body.
  std::vector<uint8_t> newer(good.begin(), good.end() - 12);
  newer[4] = kSessionFormatVersion + 1;
  EXPECT_FALSE(ParseSession(sealed(newer), "rec", &error));
  // Spells out both numbers, so raising kSessionFormatVersion means changing this text as well.
  EXPECT_EQ(error, "rec: format version 2; this build reads version 1");
  // A constant seed makes the same 300 bodies on each run, so a failing round can be repeated.
  Random random(99);
  for (int round = 0; round < 300; ++round) {
    // The first four bytes stay as they were, since the version follows them at index 4. The good
    // file must be longer than the longest piece taken here.
    std::vector<uint8_t> body(good.begin(), good.begin() + 4 + random.Range(1, 40));
    const int extra = random.Range(0, 200);
    for (int i = 0; i < extra; ++i) body.push_back(uint8_t(random.NextBits()));
    error.clear();
    EXPECT_FALSE(ParseSession(sealed(body), "rec", &error)) << "round " << round;
    EXPECT_EQ(error.rfind("rec: ", 0), 0u) << error;
  }
}

// --- the recorder with the console ---

TEST(SessionRecording, ConsoleLinesAreKeptAsLinesAndReplayToTheSameInput) {
  Engine engine{Engine::Options{}};
  InputSystem live;
  Configure(live);
  // The command reaches its input system through this pointer, so the one registration can drive
  // live while recording and copy during the replay.
  InputSystem* target = &live;
  Console::Register("testhold", 1, 1, "testhold NAME", [&](const Args& a) {
    target->Hold(a[0]);
    return CommandResult::Ok();
  });
  TempFile file("console");
  SessionRecorder recorder(live);
  std::string error;
  ASSERT_TRUE(recorder.Open(file.path(), TestHeader(), &error)) << error;

  auto frame = [&](InputSystem& in) {
    in.BeginFrame();
    in.Update(0.02f);
  };
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    // The recorder needs this bracket on each frame: FrameBegins before the input step and
    // InputStepEnds after it. Whatever happens later in the loop body belongs to the rest of the
    // frame.
    recorder.FrameBegins(0.02f, 0.02f);
    frame(live);
    recorder.InputStepEnds();
    seen.push_back(Snapshot(live));
    // Comes after this frame's snapshot, so Fire shows as held from seen[2] on. In the same way
    // the tap made at i == 3 shows in seen[4].
    if (i == 1) Console::Execute("testhold Fire", [](const std::string&) {});
    if (i == 2) Console::Execute("frames 3", [](const std::string&) {});
    if (i == 3) live.Tap("Jump");
  }
  ASSERT_TRUE(recorder.Finish(42, &error)) << error;

  auto r = ReadSessionFile(file.path(), &error);
  ASSERT_TRUE(r) << error;
  std::vector<std::string> lines;
  int holds = 0, taps = 0;
  // Each run is gone through as often as it repeats, so an event kept in a repeated frame is
  // counted once per frame.
  for (const SessionFrameRun& run : r->runs)
    for (uint64_t k = 0; k < run.count; ++k)
      for (const SessionEvent& e : *run.events) {
        if (e.kind == SessionEvent::Kind::Console) lines.push_back(e.text);
        holds += e.kind == SessionEvent::Kind::Input && e.input.kind == InputCall::Kind::Hold;
        taps += e.kind == SessionEvent::Kind::Input && e.input.kind == InputCall::Kind::Tap;
      }
  EXPECT_EQ(lines, std::vector<std::string>{"testhold Fire"}) << "frames paces a script: not kept";
  EXPECT_EQ(holds, 0) << "the line's own Hold is not kept beside the line";
  EXPECT_EQ(taps, 1);

  InputSystem copy;
  Configure(copy);
  // Without this the replayed line would hold Fire on live again, and copy would differ from frame
  // 2 on.
  target = &copy;
  SessionPlayer player(std::move(*r), copy);
  // The player hands console lines out and leaves running them to this handler. As the recording
  // has no Hold of its own, this is the only way Fire gets held on copy.
  player.onEvent = [](const SessionEvent& e) {
    if (e.kind == SessionEvent::Kind::Console) Console::Execute(e.text, [](const std::string&) {});
  };
  player.PlayPrologue();
  size_t i = 0;
  while (player.NextFrame()) {
    // Mirrors the recording: the snapshot lies between the input step and the rest of the frame,
    // so the comparison must come before PlayRest.
    player.PlayInputStep();
    ASSERT_LT(i, seen.size());
    EXPECT_EQ(Snapshot(copy), seen[i]) << "frame " << i;
    ++i;
    player.PlayRest();
  }
  EXPECT_EQ(i, seen.size());
}

// --- calls made during the simulation ---

// Reads the axis after the bot-like driver below has moved it, in the same frame.
class AxisReader : public Component {
  LONGSHOT_COMPONENT_TYPE(AxisReader)
 public:
  // Must be set before the first frame runs, as LateUpdate uses it without a null check.
  InputSystem* input = nullptr;
  std::vector<float> seen;
  void LateUpdate() override { seen.push_back(input->GetAxis("Horizontal")); }
};

// Drives the input after Update, as the autoplay bot does.
class MidFrameDriver : public SceneSystem {
 public:
  explicit MidFrameDriver(InputSystem& in) : input(in) {}
  // Counts frames from 1. The axis is pinned to 0.5 in frame 2 and to -1 in frame 4, then let go
  // in frame 5.
  void AfterUpdate(float) override {
    ++frame;
    if (frame == 2) input.SetAxis("Horizontal", 0.5f);
    if (frame == 4) input.SetAxis("Horizontal", -1);
    if (frame == 5) input.ClearAxis("Horizontal");
  }
  InputSystem& input;
  int frame = 0;
};

// Runs the same small world in one of two ways: with a recorder it makes seven frames of its own,
// with a player it takes the frames and their lengths from the recording. The pointer not in use
// is null.
std::vector<float> RunAxisWorld(InputSystem& input, bool drive, SessionRecorder* recorder, SessionPlayer* player) {
  Engine engine{Engine::Options{}};
  Scene* scene = engine.SetScene(std::make_unique<Scene>("test", 0));
  if (drive) scene->AddSystem<MidFrameDriver>(input);
  auto* reader = scene->CreateNode("Reader")->AddComponent<AxisReader>();
  reader->input = &input;
  engine.beforeFrame = [&] {
    // The real step comes first and the scaled one second, as the recorder expects them.
    if (recorder) recorder->FrameBegins(engine.clock().unscaledDeltaTime, engine.clock().deltaTime);
    if (player) {
      player->PlayInputStep();
    } else {
      input.BeginFrame();
      input.Update(engine.clock().unscaledDeltaTime);
    }
    if (recorder) recorder->InputStepEnds();
  };
  // Lets the player make recorded calls at the phase of the frame in which they were first made,
  // not all of them at its start or end.
  if (player) engine.onPhase = [&](FramePhase p) { player->PlayPhase(p); };
  if (player) {
    player->PlayPrologue();
    // NextFrame must come before engine.Frame: it selects the frame whose step is passed in and
    // whose input beforeFrame then plays.
    while (player->NextFrame()) {
      engine.Frame(player->realDt());
      player->PlayRest();
    }
  } else {
    for (int i = 0; i < 7; ++i) engine.Frame(0.02f);
  }
  // Returns a copy, since the reader belongs to the scene and goes with the engine at the end of
  // this function.
  return reader->seen;
}

TEST(SessionRecording, ACallMadeAfterUpdateReplaysBeforeTheSameFramesLateUpdate) {
  InputSystem live;
  Configure(live);
  TempFile file("phases");
  SessionRecorder recorder(live);
  std::string error;
  ASSERT_TRUE(recorder.Open(file.path(), TestHeader(), &error)) << error;
  const std::vector<float> recorded = RunAxisWorld(live, true, &recorder, nullptr);
  ASSERT_TRUE(recorder.Finish(1, &error)) << error;
  // A pinned value is read in the frame that sets it, but a cleared axis keeps its value until the
  // next input step: cleared in frame 5, it still reads -1 there and 0 from frame 6.
  ASSERT_EQ(recorded, (std::vector<float>{0, 0.5f, 0.5f, -1, -1, 0, 0})) << "a pinned axis shows at once";

  auto r = ReadSessionFile(file.path(), &error);
  ASSERT_TRUE(r) << error;
  InputSystem copy;
  Configure(copy);
  SessionPlayer player(std::move(*r), copy);
  // If the call came only after the replayed frame, frame 2 would read 0 instead of 0.5 and the
  // lists would differ.
  EXPECT_EQ(RunAxisWorld(copy, false, nullptr, &player), recorded) << "replayed without the driver";
}

}  // namespace
