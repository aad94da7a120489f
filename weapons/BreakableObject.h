#pragma once
// A box or pane that shatters once its hit points run out: its mesh and
// collider go, its sound plays, its break emitter throws splinters and the
// shatter pool throws its pieces (planks, glass shards) outwards, with the
// push of the shot or blast that broke it. The object is destroyed once the
// splinters have fallen; the pieces go back to the pool on their own time.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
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
  std::string pieceKind = "Wood";  // the shatter pool's stock the pieces come from
  int pieceCount = 8;
  float pieceSpeed = 2.5f;  // metres per second outwards from the centre
  float shotPush = 4;       // metres per second along the shot, for the pieces by the hit

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  // What pushes the pieces if the damage that follows breaks the object;
  // forgotten once that damage has been applied.
  void NoteShot(const engine::Vec3& point, const engine::Vec3& direction);
  void NoteBlast(const engine::Vec3& centre, float force, float reach);

  void ApplyDamage(float damage);
  engine::Sequence DetectBroken();

  static int broke;  // breakables shattered since start

 private:
  enum class Push { None, Shot, Blast };
  struct Impact {
    Push kind = Push::None;
    engine::Vec3 point{0};
    engine::Vec3 direction{0};
    float force = 0, reach = 0;
  };

  void Shatter();
  void ThrowPieces();
  engine::Vec3 HalfExtents() const;
  engine::Vec3 PieceVelocity(const engine::Vec3& at) const;

  Impact impact_;
};
