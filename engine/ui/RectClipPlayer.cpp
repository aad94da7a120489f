/*
 * Slides a node between the two points of a named clip. Play stores the clip's index in current_,
 * restarts the clock and applies the first position; Update then advances it by unscaled time
 * until Finish sets the end position. An index of -1 means idle, and Update does nothing then.
 */
#include "engine/ui/RectClipPlayer.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LONGSHOT_COMPONENT(RectClipPlayer);

void RectClip::Reflect(FieldVisitor& v) {
  v.Field("name", name);
  v.Field("from", from);
  v.Field("to", to);
  v.Field("duration", duration);
  v.Field("activeAtEnd", activeAtEnd);
}

void RectClipPlayer::Reflect(FieldVisitor& v) { v.Field("clips", clips); }

int RectClipPlayer::Index(std::string_view clipName) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == clipName) return int(i);
  return -1;
}

void RectClipPlayer::Apply(const RectClip& clip, float t) {
  auto* rt = node().GetComponent<RectTransform>();
  if (!rt) return;
  // Quadratic ease-out: halfway through the time, 1 - 0.5 * 0.5 puts the node at 0.75 of the way.
  const float eased = 1 - (1 - t) * (1 - t);
  rt->anchoredPosition = clip.from + (clip.to - clip.from) * eased;
}

bool RectClipPlayer::Play(std::string_view clipName) {
  const int i = Index(clipName);
  if (i < 0) {
    Log::Error("<color=red>RectClipPlayer:</color> " + node().Path() + " has no clip \"" + std::string(clipName) + "\"");
    return false;
  }
  lastPlayed_ = std::string(clipName);
  current_ = i;
  elapsed_ = 0;
  node().SetActive(true);
  Apply(clips[size_t(i)], 0);
  // A clip without length reaches its end within this call instead of waiting for Update.
  if (clips[size_t(i)].duration <= 0) Finish(clipName);
  return true;
}

bool RectClipPlayer::Finish(std::string_view clipName) {
  const int i = Index(clipName);
  if (i < 0) return false;
  const RectClip& clip = clips[size_t(i)];
  lastPlayed_ = clip.name;
  // Cleared first, so playing() is already false when the node is switched off below.
  current_ = -1;
  node().SetActive(true);
  Apply(clip, 1);
  if (!clip.activeAtEnd) node().SetActive(false);
  return true;
}

void RectClipPlayer::Update() {
  if (current_ < 0) return;
  const RectClip& clip = clips[size_t(current_)];
  elapsed_ += Time().unscaledDeltaTime;
  if (elapsed_ >= clip.duration) {
    Finish(clip.name);
    return;
  }
  Apply(clip, std::clamp(elapsed_ / clip.duration, 0.0f, 1.0f));
}

}  // namespace engine
