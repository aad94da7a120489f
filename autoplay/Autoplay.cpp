/*
 * Holds the one settings object shared by the whole process, registers the bot's system for
 * scenes, and finds the active scene's bot.
 */
#include "autoplay/Autoplay.h"

#include "autoplay/AutoplayBot.h"
#include "autoplay/AutoplaySystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace Autoplay {

Settings& settings() {
  static Settings s;
  return s;
}

void Install(const Settings& s) {
  // Assigned before the guard, so a repeated call still replaces the settings but registers no
  // second system.
  settings() = s;
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::Engine::RegisterSceneSystem([](engine::Scene& scene) { scene.AddSystem<AutoplaySystem>(scene); });
}

AutoplayBot* ActiveBot() {
  // Null at any step, from engine to system, ends in a null result.
  engine::Engine* e = engine::Engine::Current();
  engine::Scene* scene = e ? e->activeScene() : nullptr;
  AutoplaySystem* sys = scene ? scene->GetSystem<AutoplaySystem>() : nullptr;
  return sys ? sys->bot() : nullptr;
}

}  // namespace Autoplay
