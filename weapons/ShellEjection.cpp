/*
 * InitializeShell sets a deadline on the game clock, and Update hands the shell back to its pool
 * once that has passed, or just deactivates it when no pool exists.
 */
#include "weapons/ShellEjection.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "weapons/ZelObjectPool.h"

LONGSHOT_COMPONENT(ShellEjection);

void ShellEjection::Reflect(engine::FieldVisitor& v) {
  v.Field("shellDuration", shellDuration);
  v.Field("poolIndex", poolIndex);
}

void ShellEjection::InitializeShell(int pool, float duration) {
  poolIndex = pool;
  shellDuration = duration;
  // endTime_ starts at 0, so a shell that skips this call is returned on its first Update.
  endTime_ = engine::Time().time + duration;
}

void ShellEjection::Update() {
  if (engine::Time().time < endTime_) return;
  if (ZelObjectPool::instance) ZelObjectPool::instance->RecyclePooledObj(poolIndex, &node());
  else node().SetActive(false);
}
