/*
 * Enables the referenced box when a collider enters, without checking whose it is; with no
 * reference set, nothing happens.
 */
#include "player/EdgeClimbTriggerActivate.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"

LONGSHOT_COMPONENT(EdgeClimbTriggerActivate);

void EdgeClimbTriggerActivate::Reflect(engine::FieldVisitor& v) { v.Field("triggerToActivate", triggerToActivate); }

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider&) {
  if (engine::BoxCollider* box = triggerToActivate.get()) box->SetEnabled(true);
}
