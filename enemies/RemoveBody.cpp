/*
 * Stamps the time at the first enable, then checks on each physics step and destroys the node once
 * bodyStayTime has passed.
 */
#include "enemies/RemoveBody.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(RemoveBody);

void RemoveBody::Reflect(engine::FieldVisitor& v) {
  v.Field("startTime", startTime);
  v.Field("bodyStayTime", bodyStayTime);
  v.Field("GunPickup", GunPickup);
}

void RemoveBody::OnEnable() {
  if (startTime < 0) startTime = float(engine::Time().time);
}

void RemoveBody::FixedUpdate() {
  if (engine::Time().time < startTime + bodyStayTime) return;
  // Detached before the destruction, so the gun does not go with its parent.
  if (engine::Node* gun = GunPickup.get()) gun->SetParent(nullptr, true);
  node().Destroy();
}
