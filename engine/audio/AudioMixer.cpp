/*
 * Hands out a fixed pool of backend voices to players and tracks whether a voice is Free, Pending
 * or Started. A player gets a voice from Acquire and sets it going with Start; a delay too long
 * for the backend leaves it Pending until Update hands it over. Update also releases voices the
 * backend has finished. Separate pause flags for the player and the application decide together
 * when the backend may run a voice. Voice and player refer to each other, so Release clears both
 * sides.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

// voices_ is sized from backend_, which works because the class declares backend_ first and
// members are initialised in declaration order.
AudioMixer::AudioMixer(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend)), voices_(size_t(backend_->voiceCapacity())) {}

AudioMixer::~AudioMixer() {
  // Players may outlive the mixer, so their pointer and voice indices are cleared here.
  for (AudioPlayer* p : players_) {
    p->mixer_ = nullptr;
    p->mainVoice_ = -1;
    p->oneShotVoices_.fill(-1);
  }
  for (int i = 0; i < int(voices_.size()); ++i)
    if (voices_[i].state == VoiceState::Started) backend_->Stop(i);
}

void AudioMixer::Register(AudioPlayer* player) {
  player->registryIndex_ = int(players_.size());
  players_.push_back(player);
}

// Removes in constant time by moving the last player into the gap. The index is reset last
// because, when the player is itself the last entry, the line before has just written i into it.
void AudioMixer::Unregister(AudioPlayer* player) {
  int i = player->registryIndex_;
  players_[i] = players_.back();
  players_[i]->registryIndex_ = i;
  players_.pop_back();
  player->registryIndex_ = -1;
}

// The voice stays Free until Start is called on it, so a second Acquire in between would return
// the same one. The caller records the index in the player.
int AudioMixer::Acquire(AudioPlayer* owner, bool oneShot) {
  auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.state == VoiceState::Free; });
  int voice = free != voices_.end() ? int(free - voices_.begin()) : Steal();
  Voice& v = voices_[voice];
  v.owner = owner;
  v.oneShot = oneShot;
  return voice;
}

// The oldest one-shot goes first: a cut-off impact is less noticeable than a
// music track or a looping engine stopping.
int AudioMixer::Steal() {
  if (!warnedExhausted_) {
    warnedExhausted_ = true;
    Log::Warning("Audio: all " + std::to_string(voices_.size()) + " voices busy; cutting off the oldest sounds");
  }
  int best = 0;
  for (int i = 1; i < int(voices_.size()); ++i) {
    const Voice& a = voices_[i];
    const Voice& b = voices_[best];
    // A one-shot beats a main voice, and between equals the lower startOrder wins. With music
    // (order 1), a one-shot (5) and a one-shot (3), best goes 0, 1, 2, so the third voice is
    // taken.
    if (a.oneShot != b.oneShot ? a.oneShot : a.startOrder < b.startOrder) best = i;
  }
  Release(best);
  return best;
}

void AudioMixer::Start(int voice, const AudioClipPtr& clip, float volumeScale, float offsetSeconds,
                       double delaySeconds) {
  Voice& v = voices_[voice];
  v.clip = clip;
  v.volumeScale = volumeScale;
  v.userPaused = false;
  v.appPaused = false;
  v.startOrder = nextStartOrder_++;
  bool loop = !v.oneShot && v.owner->loop_;
  // If the backend takes at most 2 s and the delay is 5 s at clock 10, startAt becomes 15 and
  // Update passes the voice on once the clock reaches 13.
  if (delaySeconds > backend_->maxStartDelay(loop)) {
    if (v.state == VoiceState::Started) backend_->Stop(voice);
    v.state = VoiceState::Pending;
    v.startAt = Clock() + delaySeconds;
    return;
  }
  StartNow(voice, offsetSeconds, delaySeconds);
}

void AudioMixer::StartNow(int voice, float offsetSeconds, double delaySeconds) {
  Voice& v = voices_[voice];
  v.state = VoiceState::Started;
  backend_->Start(voice, v.clip, ParamsFor(v), offsetSeconds, delaySeconds);
  // A sound started during an application pause is held at once and marked, so that
  // SetPaused(false) lets it go.
  if (paused_) {
    backend_->Pause(voice);
    v.appPaused = true;
  }
}

void AudioMixer::Detach(int voice) {
  AudioPlayer* p = voices_[voice].owner;
  if (!p) return;
  if (p->mainVoice_ == voice) p->mainVoice_ = -1;
  for (int& s : p->oneShotVoices_)
    if (s == voice) s = -1;
}

// Only a Started voice is known to the backend. Detach has to run before the reset, since it finds
// the player through the owner field.
void AudioMixer::Release(int voice) {
  Voice& v = voices_[voice];
  if (v.state == VoiceState::Started) backend_->Stop(voice);
  Detach(voice);
  v = Voice{};
}

void AudioMixer::Pause(int voice) {
  Voice& v = voices_[voice];
  if (v.state == VoiceState::Free || v.userPaused) return;
  // A voice already held by the application is paused in the backend, so only the flag changes.
  if (v.state == VoiceState::Started && !v.appPaused) backend_->Pause(voice);
  v.userPaused = true;
}

void AudioMixer::Resume(int voice) {
  Voice& v = voices_[voice];
  if (!v.userPaused) return;
  v.userPaused = false;
  if (v.state != VoiceState::Started) return;
  // SetPaused skipped this voice because the player had paused it. Marking it now hands it to the
  // application's pause; without that, SetPaused(false) would leave it silent.
  if (paused_)
    v.appPaused = true;  // stays held until the application resumes
  else if (!v.appPaused)
    backend_->Resume(voice);
}

bool AudioMixer::IsSounding(int voice) const {
  const Voice& v = voices_[voice];
  if (v.userPaused) return false;
  if (v.state == VoiceState::Pending) return true;
  return v.state == VoiceState::Started && backend_->IsActive(voice);
}

bool AudioMixer::IsPaused(int voice) const { return voices_[voice].state != VoiceState::Free && voices_[voice].userPaused; }
bool AudioMixer::IsPending(int voice) const { return voices_[voice].state == VoiceState::Pending; }

float AudioMixer::Offset(int voice) const {
  return voices_[voice].state == VoiceState::Started ? backend_->Offset(voice) : 0.0f;
}

void AudioMixer::Seek(int voice, float seconds) {
  if (voices_[voice].state == VoiceState::Started) backend_->Seek(voice, seconds);
}

// A Pending voice needs no push, because StartNow reads the owner's settings when it starts.
void AudioMixer::ApplyOwnerSettings(int voice) {
  const Voice& v = voices_[voice];
  if (v.state == VoiceState::Started) backend_->Apply(voice, ParamsFor(v));
}

VoiceParams AudioMixer::ParamsFor(const Voice& v) const {
  const AudioPlayer& p = *v.owner;
  VoiceParams params;
  // The product is clamped, not the factors: volume 0.8 with scale 1.5 gives 1.2 and plays at 1.
  params.gain = std::clamp(p.volume_ * v.volumeScale, 0.0f, 1.0f);
  params.pitch = p.pitch_;
  params.loop = !v.oneShot && p.loop_;
  params.minDistance = p.minDistance_;
  params.maxDistance = p.maxDistance_;
  params.rolloff = p.rolloff_;
  float blend = std::clamp(p.spatialBlend_, 0.0f, 1.0f);
  params.relative = blend <= 0;
  // With the listener at x = 0, the player at x = 10 and a blend of 0.25, the voice is placed at x
  // = 2.5.
  if (!params.relative) params.position = blend >= 1 ? p.position_ : glm::mix(listenerPosition_, p.position_, blend);
  return params;
}

void AudioMixer::SetListener(const Vec3& position, const Quat& rotation) {
  if (position == listenerPosition_ && rotation == listenerRotation_) return;
  // Stored before the loop below, because ParamsFor mixes from listenerPosition_.
  listenerPosition_ = position;
  listenerRotation_ = rotation;
  backend_->SetListener(position, Forward(rotation), Up(rotation));
  // Partly 2D voices sit between the listener and their player.
  for (int i = 0; i < int(voices_.size()); ++i) {
    const Voice& v = voices_[i];
    if (v.state == VoiceState::Started && v.owner->spatialBlend_ > 0 && v.owner->spatialBlend_ < 1) ApplyOwnerSettings(i);
  }
}

void AudioMixer::SetMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  backend_->SetMasterGain(masterVolume_);
}

void AudioMixer::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  for (int i = 0; i < int(voices_.size()); ++i) {
    Voice& v = voices_[i];
    if (v.state != VoiceState::Started) continue;
    if (paused && !v.userPaused) {
      backend_->Pause(i);
      v.appPaused = true;
    } else if (!paused && v.appPaused) {
      v.appPaused = false;
      // A voice the player paused during the application pause stays held; its own Resume restarts
      // it later.
      if (!v.userPaused) backend_->Resume(i);
    }
  }
}

void AudioMixer::Update(float realDeltaSeconds) {
  if (paused_) return;
  backend_->Advance(std::max(0.0f, realDeltaSeconds));
  double now = Clock();
  for (int i = 0; i < int(voices_.size()); ++i) {
    Voice& v = voices_[i];
    if (v.state == VoiceState::Pending && !v.userPaused) {
      double remaining = v.startAt - now;
      // A start time that passed while the player had the voice paused gives a negative remainder,
      // which becomes an immediate start.
      if (remaining <= backend_->maxStartDelay(!v.oneShot && v.owner->loop_)) StartNow(i, 0, std::max(0.0, remaining));
    } else if (v.state == VoiceState::Started && !backend_->IsActive(i)) {
      Release(i);
    }
  }
}

// Counts waiting and paused voices too.
int AudioMixer::activeVoiceCount() const {
  return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.state != VoiceState::Free; }));
}

}  // namespace engine
