/*
 * Copies the touch flag chosen by `flag` to the active state of the child "On" at each LateUpdate.
 */
#include "flow/TouchToggle.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "contracts/TouchFlags.h"

LONGSHOT_COMPONENT(TouchToggle);

void TouchToggle::Reflect(engine::FieldVisitor& v) { v.Field("flag", flag); }

void TouchToggle::LateUpdate() {
  bool on = false;
  if (flag == "sprint") {
    on = TouchFlags::doSprint;
  } else if (flag == "zoom") {
    on = TouchFlags::doZoom;
  } else {
    // Logged once per component, since the same wrong flag comes by here at each LateUpdate; the
    // child keeps its state.
    if (!reported_) engine::Log::Error("<color=red>TouchToggle:</color> " + node().Path() + ": unknown flag \"" + flag + "\"");
    reported_ = true;
    return;
  }
  engine::Node* lit = node().Find("On");
  if (lit && lit->activeSelf() != on) lit->SetActive(on);
}
