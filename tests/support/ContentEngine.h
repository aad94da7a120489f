#pragma once
// An engine over the game's shipped content, with the shipped bindings on
// `input` and the per-frame input update the app does, for tests that play
// real prefabs and scenes headless.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputSystem.h"

namespace testsupport {

inline std::unique_ptr<engine::Engine> ContentEngine(engine::InputSystem& input, uint64_t seed = 1) {
  engine::Engine::Options o;
  o.contentDir = LONGSHOT_CONTENT_DIR;
  o.seed = seed;
  auto made = std::make_unique<engine::Engine>(std::move(o));
  engine::SetContentRoot(LONGSHOT_CONTENT_DIR);
  input.LoadConfig(std::string(LONGSHOT_CONTENT_DIR) + "/input/input.cfg");
  made->SetService<engine::InputSystem>(&input);
  engine::Engine* e = made.get();
  made->beforeFrame = [&input, e] {
    input.BeginFrame();
    input.Update(e->clock().unscaledDeltaTime);
  };
  return made;
}

}  // namespace testsupport
