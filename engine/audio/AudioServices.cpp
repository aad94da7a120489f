/*
 * Asks the current engine for its services on each call, so one installed later takes over from
 * the fallback at the next call.
 */
#include "engine/audio/AudioServices.h"

#include "engine/core/Engine.h"

namespace engine {

AudioDevice& TheAudioDevice() {
  if (Engine* e = Engine::Current())
    if (AudioDevice* d = e->Service<AudioDevice>()) return *d;
  static std::unique_ptr<AudioDevice> fallback = CreateSilentAudioDevice();
  return *fallback;
}

ClipLibrary& TheClipLibrary() {
  if (Engine* e = Engine::Current())
    if (ClipLibrary* l = e->Service<ClipLibrary>()) return *l;
  // The folder is read once, when this fallback is built; a later engine does not change it.
  static ClipLibrary fallback(Engine::Current() ? Engine::Current()->contentDir() : std::filesystem::path());
  return fallback;
}

void InstallAudioServices(Engine& engine, AudioDevice& device, ClipLibrary& library) {
  engine.SetService<AudioDevice>(&device);
  engine.SetService<ClipLibrary>(&library);
}

}  // namespace engine
