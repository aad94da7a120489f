// Console commands that drive named inputs, for scripted play and tests.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Platform.h"

namespace engine {
namespace {

// Returns null both when there is no current engine and when the engine has no InputSystem, and
// writes *error only then. The handlers ask on each run and keep no pointer, since they are
// registered before an engine need exist.
InputSystem* TheInput(std::string* error) {
  auto* input = Engine::Current() ? Engine::Current()->Service<InputSystem>() : nullptr;
  if (!input) *error = "no input system in this run";
  return input;
}

// The initialiser runs during static initialisation, so the commands are registered without a call
// from elsewhere; the bool only gives the lambda a place to run.
const bool registered = [] {
  Console::Register("input", 2, 2, "input hold|release|tap NAME", [](const Args& a) {
    std::string error;
    InputSystem* input = TheInput(&error);
    if (!input) return CommandResult::Fail(error);
    bool ok;
    if (a[0] == "hold") ok = input->Hold(a[1]);
    else if (a[0] == "release") ok = input->Release(a[1]);
    else if (a[0] == "tap") ok = input->Tap(a[1]);
    else return CommandResult::Fail("expected hold, release or tap, got \"" + a[0] + "\"");
    if (!ok) return CommandResult::Fail("unknown button \"" + a[1] + "\"");
    return CommandResult::Ok();
  });
  Console::Register("axis", 2, 2, "axis NAME VALUE|off", [](const Args& a) {
    std::string error;
    InputSystem* input = TheInput(&error);
    if (!input) return CommandResult::Fail(error);
    // "off" is checked before the number is parsed. It ends the forced value, so a configured axis
    // follows its bindings again from the next Update.
    if (a[1] == "off") {
      input->ClearAxis(a[0]);
      return CommandResult::Ok();
    }
    float v = 0;
    if (!ParseFiniteFloat(a[1], &v)) return CommandResult::Fail("expected a finite number, got \"" + a[1] + "\"");
    if (!input->SetAxis(a[0], v)) return CommandResult::Fail("unknown axis \"" + a[0] + "\"");
    return CommandResult::Ok();
  });
  Console::RegisterQuery("button", 1, 1, "button NAME (held this frame)", [](const Args& a) {
    std::string error;
    InputSystem* input = TheInput(&error);
    if (!input) return QueryResult::Fail(error);
    // Answers from the last InputSystem::Update: an `input hold` sent just before shows here after
    // the next one.
    return QueryResult::Value(input->GetButton(a[0]) ? "true" : "false");
  });
  Console::RegisterQuery("axisvalue", 1, 1, "axisvalue NAME (smoothed)", [](const Args& a) {
    std::string error;
    InputSystem* input = TheInput(&error);
    if (!input) return QueryResult::Fail(error);
    return QueryResult::Value(std::to_string(input->GetAxis(a[0])));
  });
  // A physical control, as a device would report it (named inputs follow
  // the bindings): `device hold key:k`, `device release pad:a`.
  Console::Register("device", 2, 2, "device hold|release key:NAME|mouse:BUTTON|pad:BUTTON", [](const Args& a) {
    std::string error;
    InputSystem* input = TheInput(&error);
    if (!input) return CommandResult::Fail(error);
    if (a[0] != "hold" && a[0] != "release") return CommandResult::Fail("expected hold or release, got \"" + a[0] + "\"");
    const std::optional<Binding> b = ParseBinding(a[1], &error);
    if (!b) return CommandResult::Fail(error);
    const bool down = a[0] == "hold";
    // Goes through the device events of InputSystem, so a left mouse press can act as a touch and
    // a bound button follows at the next Update. The control stays down until a release or
    // ReleaseAll.
    switch (b->source) {
      case InputSource::Key: input->OnKey(int(b->code), down); break;
      // Passes the present pointer position, so a scripted click lands where the last mouse motion
      // left the pointer.
      case InputSource::MouseButton: input->OnMouseButton(MouseButton(b->code), down, input->mousePosition()); break;
      case InputSource::PadButton:
        // Pad 0 is connected when there is no pad yet. With another pad present this step is
        // skipped, but the button event still creates pad 0, as InputDevices adds a pad on its
        // first event.
        if (input->padCount() == 0) input->OnPadConnected(0);
        input->OnPadButton(0, PadButton(b->code), down);
        break;
      // Mouse and pad axes such as mouse:x parse as bindings but have no down state, so they end
      // here.
      default: return CommandResult::Fail(a[1] + " is not a key or a button");
    }
    return CommandResult::Ok();
  });
  // Pad vibrations asked for so far, or the last one's strength (0..1).
  Console::RegisterQuery("rumble", 0, 1, "rumble [strength] (vibrations asked for, or the last one's strength)",
                         [](const Args& a) {
                           std::string error;
                           InputSystem* input = TheInput(&error);
                           if (!input) return QueryResult::Fail(error);
                           if (a.empty()) return QueryResult::Value(std::to_string(input->rumbleCount()));
                           if (a[0] != "strength") return QueryResult::Fail("expected strength, got \"" + a[0] + "\"");
                           // A strength from 0 to 1 takes four characters, such as 0.50; snprintf
                           // cuts the text after 15.
                           char buf[16];
                           std::snprintf(buf, sizeof buf, "%.2f", double(input->lastRumbleStrength()));
                           return QueryResult::Value(buf);
                         });
  // Takes effect for what is created from now on (load a scene after it).
  Console::Register("platform", 1, 1, "platform desktop|touch", [](const Args& a) {
    // One platform is picked for each kind: Android for touch, EditorWindows for desktop. Another
    // word leaves the platform as it was.
    if (a[0] == "touch")
      SetPlatform(Platform::Android);
    else if (a[0] == "desktop")
      SetPlatform(Platform::EditorWindows);
    else
      return CommandResult::Fail("expected desktop or touch, got \"" + a[0] + "\"");
    return CommandResult::Ok();
  });
  return true;
}();

}  // namespace
}  // namespace engine
