/*
 * Keeps a mark opaque for a while, fades its alpha and then recycles it. InitializeDecal has to
 * run at each reuse, as it renews the deadline and the alpha that Update wears down.
 */
#include "weapons/FadeOutDecals.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/render/Decal.h"
#include "weapons/ZelObjectPool.h"

LONGSHOT_COMPONENT(FadeOutDecals);

void FadeOutDecals::Reflect(engine::FieldVisitor& v) {
  v.Field("markDuration", markDuration);
  v.Field("startTime", startTime);
  v.Field("poolIndex", poolIndex);
}

void FadeOutDecals::InitializeDecal() {
  if (!decal_) decal_ = node().GetComponent<engine::Decal>();
  // This is when fading begins: initialized at 20 s with the default 10, the mark fades from 30
  // and is recycled after 40.
  startTime = float(engine::Time().time) + markDuration;
  if (decal_) decal_->color.a = 1;
}

void FadeOutDecals::Update() {
  const float now = float(engine::Time().time);
  if (now <= startTime) return;
  if (decal_) decal_->color.a = std::max(0.0f, decal_->color.a - engine::Time().deltaTime);
  if (now > startTime + markDuration) {
    engine::Node* root = anchor ? anchor.get() : &node();
    if (ZelObjectPool::instance) ZelObjectPool::instance->RecyclePooledObj(poolIndex, root);
    else root->SetActive(false);
  }
}
