#pragma once
// A fingerprint of the world: every node's name, flags and local transform
// in scene order, every component's reflected fields, the saved game in key
// order, the game clock and the world's random generator. Two runs that
// hash alike ended in the same state bit for bit; a recorded session and its
// replay are compared this way.
#include <cstdint>
#include <string>

namespace engine {

class Engine;
class PrefStore;
class Scene;

struct WorldHash {
  uint64_t total = 0;
  uint64_t transforms = 0;  // nodes: names, flags, local position, rotation, scale
  uint64_t fields = 0;      // components: type, enabled, reflected fields
  uint64_t saved = 0;       // the preference store
  uint64_t clock = 0;       // game time, frame count, time scale, random state
  long frame = 0;
  int nodes = 0, components = 0, prefs = 0;

  // "worldhash <total> frame <n> nodes <n> components <n> prefs <n>
  //  transforms <h> fields <h> saved <h> clock <h>", hashes as 16 hex digits.
  std::string Line() const;
};

// The scene may be null (nothing loaded).
WorldHash HashWorld(const Scene* scene, PrefStore& prefs, const Engine& engine);
WorldHash HashWorld(Engine& engine);

// A 64-bit FNV-1a over bytes, chained through `h`.
uint64_t Fnv1a64(const void* data, size_t size, uint64_t h = 14695981039346656037ull);

}  // namespace engine
