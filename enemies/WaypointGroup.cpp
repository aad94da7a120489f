#include "enemies/WaypointGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(WaypointGroup);

int WaypointGroup::waypointCount() const { return node().childCount(); }

engine::Node* WaypointGroup::Waypoint(int index) const { return node().child(index); }
