#pragma once
// A box or pane that shatters once its hit points run out: its mesh and
// collider go, its break emitter throws the pieces, its sound plays, and the
// object is destroyed once the last piece has fallen.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine {
class ParticleEmitter;
}

class BreakableObject : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(BreakableObject)
 public:
  float hitPoints = 150;
  engine::Ref<engine::ParticleEmitter> breakParticles;
  bool broken = false;
  engine::Ref<engine::Node> myTransform;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  void ApplyDamage(float damage);
  engine::Sequence DetectBroken();

  static int broke;  // breakables shattered since start

 private:
  void Shatter();
};
