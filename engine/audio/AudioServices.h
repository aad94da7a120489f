#pragma once
// How components reach the sound output and the clips: the AudioDevice and
// ClipLibrary registered as services on the running Engine. Where none is
// registered (a unit test building a scene by hand), a silent device and a
// library over the engine's content folder are made on first use and kept
// for the process, so audio components always work.
#include "engine/audio/Audio.h"
#include "engine/audio/ClipLibrary.h"

namespace engine {

class Engine;

AudioDevice& TheAudioDevice();
ClipLibrary& TheClipLibrary();

// Registers both on the engine; they must outlive its scenes.
void InstallAudioServices(Engine& engine, AudioDevice& device, ClipLibrary& library);

}  // namespace engine
