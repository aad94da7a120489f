/*
 * Delivers a hit synchronously to the target node's receiver, which is looked up on every call.
 */
#include "contracts/DamageHit.h"

#include "engine/core/Component.h"
#include "engine/core/Node.h"

bool SendHit(engine::Node& target, const DamageHit& hit) {
  DamageReceiver* receiver = target.GetComponent<DamageReceiver>();
  if (!receiver) return false;
  receiver->ReceiveHit(hit);
  return true;
}
