#pragma once
// A bullet mark's life: fully visible for markDuration, then it fades out
// over a second and its anchor goes back to the pool.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Decal;
}

class FadeOutDecals : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(FadeOutDecals)
 public:
  float markDuration = 10;
  float startTime = 0;
  int poolIndex = 0;  // the pool entry this mark's anchor belongs to
  engine::Ref<engine::Node> anchor;  // the pooled root this decal hangs from

  void Reflect(engine::FieldVisitor& v) override;
  void InitializeDecal();
  void Update() override;

 private:
  engine::Ref<engine::Decal> decal_;
  float baseAlpha_ = 1;
};
