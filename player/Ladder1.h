#pragma once
// The older controller's ladder: a trigger volume with two end nodes. While
// a body with a playercontroller is inside, it is handed the ladder's line:
// the direction from bottom to top, the point of the line at its height
// (which the controller pulls toward), and which way to face.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Ladder1 : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Ladder1)
 public:
  bool test = false;  // a player is inside
  engine::Quat myrotation{1, 0, 0, 0};
  engine::Vec3 direction{0, 1, 0};
  engine::Ref<engine::Node> ladderTop, ladderBottom;
  engine::Vec3 wantedLadderposition{0};
  float ControllerY = 0, lengthDiagonal = 0;
  engine::Vec3 delta{0};
  float lengthB = 0, wantedZ = 0, wantedX = 0;

  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};
