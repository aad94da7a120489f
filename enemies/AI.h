#pragma once
// A soldier's behaviour. For now only its patrol route, which the mission
// controller reads to put the soldier on the route's first waypoint; the
// behaviour loop comes with the enemies module.
#include "contracts/UsableSoldier.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class AI : public engine::Component, public UsableSoldier {
  LONGSHOT_COMPONENT_TYPE(AI)
 public:
  // The route's node (it carries a WaypointGroup); its children are the
  // waypoints in patrol order.
  engine::Ref<engine::Node> waypointGroup;

  void Reflect(engine::FieldVisitor& v) override;

  // What the player's use ray asks. Facing, factions and follow orders come
  // with the behaviour loop: until then no soldier is stabbed in the back or
  // follows.
  bool PlayerIsBehind() const override { return false; }
  bool Alive() const override;
  bool FollowsOnUse() const override { return false; }
};
