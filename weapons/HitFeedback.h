#pragma once
// What a hit tells the player beyond the plain hit marker (FPSPlayer shows
// that and plays its click): a kill and a headshot each tint the marker and
// play a sound of their own, so the three read apart without looking.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Image;
}  // namespace engine
class FPSPlayer;

class HitFeedback : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(HitFeedback)
 public:
  enum class Kind { Hit, Kill, Headshot };

  std::string killSnd, headshotSnd;
  engine::Color hitColor{1, 1, 1, 0.7f}, killColor{1, 0.25f, 0.2f, 0.9f}, headshotColor{1, 0.8f, 0.1f, 1};
  engine::Ref<engine::Node> markerObj;  // the hit marker picture

  static HitFeedback* Of(FPSPlayer* player);

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Show(Kind kind);

  int hits() const { return hits_; }
  int kills() const { return kills_; }
  int headshots() const { return headshots_; }
  Kind lastKind() const { return last_; }

 private:
  engine::Ref<engine::AudioSource> source_;
  int hits_ = 0, kills_ = 0, headshots_ = 0;
  Kind last_ = Kind::Hit;
};
