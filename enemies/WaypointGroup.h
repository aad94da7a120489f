#pragma once
// A patrol route: its node's children are the waypoints, in patrol order.
// Soldiers name the route's node in AI.waypointGroup.
#include "engine/core/Component.h"

namespace engine {
class Node;
}

class WaypointGroup : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(WaypointGroup)
 public:
  int waypointCount() const;
  // Null outside 0..waypointCount() - 1.
  engine::Node* Waypoint(int index) const;
};
