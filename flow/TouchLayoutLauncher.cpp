#include "flow/TouchLayoutLauncher.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "flow/TouchLayoutEditor.h"

LONGSHOT_COMPONENT(TouchLayoutLauncher);

namespace {
constexpr int kMissionScene = 1;
}  // namespace

void TouchLayoutLauncher::OnEnable() { pending_ = true; }

// From the frame, not from OnEnable: a click outside a frame (the console,
// the window's events) would load at once and take this scene away while
// it is still switching its panels.
void TouchLayoutLauncher::Update() {
  if (!pending_) return;
  pending_ = false;
  engine::Log::Info("TouchLayoutLauncher: the edit mode opens over the mission scene");
  TouchLayoutEditor::openWhenLoaded = true;
  // The load replaces the menu scene at the end of the frame; the menu
  // starts afresh when the edit mode comes back.
  engine::TheEngine().LoadScene(kMissionScene);
}
