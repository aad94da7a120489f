#pragma once
// A patrol route: its node's children are the points, in patrol order, and
// wayPoints lists them (rebuilt when the group first starts). Soldiers name
// the route's node in AI.waypointGroup.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class WaypointGroup : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(WaypointGroup)
 public:
  std::vector<engine::Ref<engine::Node>> wayPoints;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  int waypointCount() const;
  // Null outside 0..waypointCount() - 1.
  engine::Node* Waypoint(int index) const;
  // -1 when the node is not a point of this route.
  int IndexOf(const engine::Node* point) const;

 private:
  void Rebuild();
};
