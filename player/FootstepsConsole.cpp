// The console's view of the step sounds: which set the last step came from
// and which clip it played ("grass Sounds/Step_Grass3"; "none none" before
// the first step), or one of the two (`footsteps set`, `footsteps clip`),
// or how many steps have sounded (`footsteps count`).
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "player/Footsteps.h"
#include "player/PlayerSupport.h"

namespace {

const bool kRegistered = [] {
  engine::Console::RegisterQuery(
      "footsteps", 0, 1, "footsteps [set|clip|count] (the set and clip of the last step sound, or the steps so far)",
      [](const engine::Args& a) {
        engine::Engine* e = engine::Engine::Current();
        engine::Scene* s = e ? e->activeScene() : nullptr;
        const Footsteps* f = s ? playersupport::FindInScene<Footsteps>(*s) : nullptr;
        if (!f) return engine::QueryResult::Fail("no Footsteps in the scene");
        if (a.empty()) return engine::QueryResult::Value(f->lastSet() + " " + f->lastClip());
        if (a[0] == "set") return engine::QueryResult::Value(f->lastSet());
        if (a[0] == "clip") return engine::QueryResult::Value(f->lastClip());
        if (a[0] == "count") return engine::QueryResult::Value(std::to_string(f->stepsPlayed()));
        return engine::QueryResult::Fail("usage: footsteps [set|clip|count]");
      });
  return true;
}();

}  // namespace
