#pragma once
// Clips by resource name ("Sounds/Shot_Pistol"). A name resolves to
// <content>/sounds/<name without "Sounds/">.wav when that file exists, else to
// the built-in recipe of that name (ClipSynth.h). A broken file is reported
// with its path and the recipe stands in; a name with neither is reported once
// and resolves to null, which every player treats as silence.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/AudioClip.h"

namespace engine {

class ClipLibrary {
 public:
  // An empty directory means recipes only.
  explicit ClipLibrary(std::filesystem::path contentDir = {});

  AudioClipPtr Get(std::string_view name);
  // Resolves a list up front (scene load), so the first shot does not pay
  // for synthesis.
  void Preload(std::initializer_list<std::string_view> names);
  size_t cachedCount() const { return cache_.size(); }

 private:
  AudioClipPtr Resolve(const std::string& name) const;

  // Looked up by string_view without building a string, so a hit (every
  // shot, every footstep) allocates nothing.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::filesystem::path soundDir_;
  std::unordered_map<std::string, AudioClipPtr, NameHash, std::equal_to<>> cache_;  // null: known to be unknown
};

}  // namespace engine
