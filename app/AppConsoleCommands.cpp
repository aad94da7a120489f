// Console commands that need the app's platform services.
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"

namespace {

const bool registered = [] {
  engine::Console::Register("screenshot", 1, 1, "screenshot FILE.png (needs a window or --offscreen)",
                            [](const engine::Args& a) {
                              auto* device = engine::TheEngine().Service<engine::RenderDevice>();
                              if (!device || !device->drawing())
                                return engine::CommandResult::Fail(
                                    "nothing is drawn in this run (start with --offscreen for pictures)");
                              std::string error;
                              if (!device->Screenshot(a[0], &error)) return engine::CommandResult::Fail(error);
                              return engine::CommandResult::Ok();
                            });
  return true;
}();

}  // namespace
