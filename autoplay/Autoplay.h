#pragma once
// Hands the player to the bot: `longshot --autoplay [--bot-skill S]`, or
// `autoplay on|off` on the console. While on, every mission scene gets an
// AutoplayBot (through AutoplaySystem) that plays through the named inputs.
//
// The bot's randomness is its own generator, seeded from the run's seed: it
// draws nothing from the world's generator, so the world's draws are the
// same whether or not the bot plays, and a recorded session replays without it.
#include <cstdint>

class AutoplayBot;

namespace Autoplay {

struct Settings {
  bool enabled = false;
  float skill = 0.7f;
  uint64_t seed = 1;
  // A replay of a recorded session: the bot's recorded input plays back, so
  // the bot itself never drives, even when a replayed line turns it on.
  bool handsOff = false;
};

// Registers the scene system; call once at start-up (again is harmless).
void Install(const Settings& settings);
Settings& settings();
// The bot of the active scene, or null.
AutoplayBot* ActiveBot();

}  // namespace Autoplay
