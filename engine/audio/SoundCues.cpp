#include "engine/audio/SoundCues.h"

#include <utility>
#include <vector>

namespace engine {

namespace {
struct Entry {
  int id;
  SoundCueListener listener;
};
std::vector<Entry>& Listeners() {
  static std::vector<Entry> listeners;
  return listeners;
}
int nextId = 1;
}  // namespace

int AddSoundCueListener(SoundCueListener listener) {
  Listeners().push_back({nextId, std::move(listener)});
  return nextId++;
}

void RemoveSoundCueListener(int id) {
  auto& l = Listeners();
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->id == id) {
      l.erase(it);
      return;
    }
}

void ReportSoundCue(const SoundCue& cue) {
  // By index: a listener may add or remove listeners while it is called.
  auto& l = Listeners();
  for (size_t i = 0; i < l.size(); ++i) {
    const SoundCueListener f = l[i].listener;
    f(cue);
  }
}

}  // namespace engine
