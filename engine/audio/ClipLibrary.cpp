/*
 * Resolves clip names through a cache, trying a WAV file first and a synthesised recipe second.
 * Results stay cached, so a file added or changed after its first lookup is not picked up.
 */
#include "engine/audio/ClipLibrary.h"

#include <system_error>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"

namespace engine {

// An empty directory stays empty; appending to it would give a relative "sounds" folder.
ClipLibrary::ClipLibrary(std::filesystem::path contentDir)
    : soundDir_(contentDir.empty() ? std::filesystem::path() : contentDir / "sounds") {}

AudioClipPtr ClipLibrary::Get(std::string_view name) {
  if (name.empty()) return nullptr;
  auto it = cache_.find(name);
  if (it != cache_.end()) return it->second;
  std::string key(name);
  AudioClipPtr clip = Resolve(key);
  // Null is cached as well, so an unknown name costs one search and one warning.
  cache_.emplace(std::move(key), clip);
  return clip;
}

void ClipLibrary::Preload(std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) Get(n);
}

AudioClipPtr ClipLibrary::Resolve(const std::string& name) const {
  std::filesystem::path file;
  if (!soundDir_.empty()) {
    file = soundDir_ / (std::string(ClipResourceKey(name)) + ".wav");
    std::error_code ec;
    // With the error code, a file system failure returns false instead of throwing, and the recipe
    // is tried.
    if (std::filesystem::is_regular_file(file, ec)) {
      std::string error;
      if (AudioClipPtr clip = LoadWav(file, &error, name)) return clip;
      AudioClipPtr fallback = SynthesiseClip(name);
      Log::Warning("Audio: " + error + (fallback ? "; using the built-in sound instead" : "; the clip stays silent"));
      return fallback;
    }
  }
  if (AudioClipPtr clip = SynthesiseClip(name)) return clip;
  std::string where = file.empty() ? " (no built-in sound)" : " (no " + file.string() + " and no built-in sound)";
  Log::Warning("Audio: unknown clip \"" + name + "\"" + where);
  return nullptr;
}

}  // namespace engine
