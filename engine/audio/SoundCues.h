#pragma once
// Every sound a scene's AudioSource starts, as it starts: the clip's name
// and where it plays. For what the game tells the player about sounds
// (captions); nothing here changes what is heard. Main thread only.
//
//   const int id = engine::AddSoundCueListener([](const engine::SoundCue& c) {...});
//   engine::RemoveSoundCueListener(id);
#include <functional>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

struct SoundCue {
  std::string_view clip;  // resource name ("Sounds/Shot_NPC")
  Vec3 position{0};       // the source's node, world space
  float spatialBlend = 0; // 0: heard everywhere alike (no direction)
};

using SoundCueListener = std::function<void(const SoundCue&)>;

int AddSoundCueListener(SoundCueListener listener);
void RemoveSoundCueListener(int id);
// AudioSource calls this for each play that starts a sound.
void ReportSoundCue(const SoundCue& cue);

}  // namespace engine
