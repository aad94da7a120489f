#include "enemies/WaypointGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(WaypointGroup);

void WaypointGroup::Reflect(engine::FieldVisitor& v) { v.Field("wayPoints", wayPoints); }

// Routes are read by soldiers before the route's own Start may have run, so
// the list is filled on first use as well.
void WaypointGroup::Awake() { Rebuild(); }

void WaypointGroup::Rebuild() {
  wayPoints.clear();
  for (int i = 0; i < node().childCount(); ++i) wayPoints.emplace_back(node().child(i));
}

int WaypointGroup::waypointCount() const {
  if (int(wayPoints.size()) != node().childCount()) const_cast<WaypointGroup*>(this)->Rebuild();
  return int(wayPoints.size());
}

engine::Node* WaypointGroup::Waypoint(int index) const {
  if (index < 0 || index >= waypointCount()) return nullptr;
  return wayPoints[index].get();
}

int WaypointGroup::IndexOf(const engine::Node* point) const {
  for (int i = 0; i < waypointCount(); ++i)
    if (wayPoints[i].get() == point) return i;
  return -1;
}
