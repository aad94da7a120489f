#pragma once
// A soldier's behaviour. For now only its patrol route, which the mission
// controller reads to put the soldier on the route's first waypoint; the
// behaviour loop comes with the enemies module.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class AI : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(AI)
 public:
  // The route's node (it carries a WaypointGroup); its children are the
  // waypoints in patrol order.
  engine::Ref<engine::Node> waypointGroup;

  void Reflect(engine::FieldVisitor& v) override;
};
