#pragma once
// Marks on a ring round the crosshair that point toward whoever hurt the
// player, so a shot from behind or from the side says which way to turn.
// A mark keeps following its attacker while the player turns, holds for a
// moment and fades out. The marks are this node's child images; a hit from
// an attacker that already has a mark refreshes that mark instead of taking
// a second one.
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class DamageIndicator : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(DamageIndicator)
 public:
  float radius = 120;     // of the ring, in reference pixels
  float holdTime = 0.9f;  // fully shown after a hit
  float fadeTime = 0.6f;  // then faded out over this long
  // The mark pictures, one per 1/directions of a turn: prefix + "00".. ;
  // picture k points k/directions of a turn clockwise from straight up.
  std::string spritePrefix = "Graphics/GamePlay/DamageMark";
  int directions = 16;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // A hit that came from `from` (the attacker's position when it hit).
  void Hit(const engine::Vec3& from, engine::Node* attacker);

  // Where `from` lies for a view at `eye` looking along `forward`, in
  // degrees clockwise from straight ahead, in [0, 360). Height is ignored:
  // the ring is a compass, not a second crosshair.
  static float BearingDegrees(const engine::Vec3& eye, const engine::Vec3& forward, const engine::Vec3& from);

  // How many marks show now, and the bearing of the mark for `attacker`
  // (negative when it has none): for the console and tests.
  int ShownCount() const;
  float BearingOf(const engine::Node* attacker) const;

 private:
  struct Mark {
    engine::Ref<engine::Node> view;  // the child that draws this mark
    engine::Ref<engine::Node> attacker;
    engine::Vec3 from{0, 0, 0};
    float hitAt = -1;  // game time of the last hit; negative when free
    float bearing = -1;
  };
  static constexpr int kMaxMarks = 4;

  Mark* MarkFor(const engine::Node* attacker);
  void Place(Mark& m, const engine::Vec3& eye, const engine::Vec3& forward, float now);

  std::array<Mark, kMaxMarks> marks_{};
  int markCount_ = 0;
  std::array<std::string, 32> sprites_;  // built once: no strings per frame
};
