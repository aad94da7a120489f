/*
 * Turns a hit, kill or headshot into a marker tint and a count, with a sound for the last two.
 * Start sets up the audio source and finds the marker; Show skips whichever is absent.
 */
#include "weapons/HitFeedback.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "player/FPSPlayer.h"

LONGSHOT_COMPONENT(HitFeedback);

HitFeedback* HitFeedback::Of(FPSPlayer* player) { return player ? player->node().GetComponent<HitFeedback>() : nullptr; }

void HitFeedback::Reflect(engine::FieldVisitor& v) {
  v.Field("killSnd", killSnd);
  v.Field("headshotSnd", headshotSnd);
  v.Field("hitColor", hitColor);
  v.Field("killColor", killColor);
  v.Field("headshotColor", headshotColor);
  v.Field("markerObj", markerObj);
}

void HitFeedback::Start() {
  source_ = node().AddComponent<engine::AudioSource>();
  source_->playOnAwake = false;
  // Zero makes the sound flat, so distance and direction do not change it.
  source_->spatialBlend = 0;
  // A marker that is already assigned takes precedence over the player's own.
  if (!markerObj)
    if (auto* player = node().GetComponent<FPSPlayer>()) markerObj = player->hitmarkerUiObj.get();
}

void HitFeedback::Show(Kind kind) {
  last_ = kind;
  // Starting from hitColor clears the tint a previous kill or headshot left.
  engine::Color tint = hitColor;
  const std::string* clip = nullptr;
  switch (kind) {
    case Kind::Hit: ++hits_; break;
    case Kind::Kill: ++kills_; tint = killColor; clip = &killSnd; break;
    case Kind::Headshot: ++headshots_; tint = headshotColor; clip = &headshotSnd; break;
  }
  if (markerObj)
    if (auto* image = markerObj->GetComponent<engine::Image>()) image->color = tint;
  if (clip && !clip->empty() && source_) source_->PlayOneShot(*clip, 1);
}
