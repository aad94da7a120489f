#pragma once
// The older controller's weapon holder, as far as the controller needs it:
// while `hideweapons` is set (climbing a ladder) the weapons it holds are
// put away.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class weaponselector : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(weaponselector)
 public:
  bool hideweapons = false;        // written by playercontroller
  engine::Ref<engine::Node> weapons;  // the node holding the weapons (default: this one's first child)

  void Reflect(engine::FieldVisitor& v) override;
  void Update() override;
};
