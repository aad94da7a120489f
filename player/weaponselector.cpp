/*
 * On each update, sets the active flag of the weapons node to the opposite of hideweapons, falling
 * back to the first child when no node is set.
 */
#include "player/weaponselector.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(weaponselector);

void weaponselector::Reflect(engine::FieldVisitor& v) {
  v.Field("hideweapons", hideweapons);
  v.Field("weapons", weapons);
}

void weaponselector::Update() {
  if (!weapons && node().childCount() > 0) weapons = node().child(0);
  // Equal flags mean the node is in the wrong state, so SetActive runs only on a change.
  if (engine::Node* w = weapons.get(); w && w->activeSelf() == hideweapons) w->SetActive(!hideweapons);
}
