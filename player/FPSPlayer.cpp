#include "player/FPSPlayer.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

LONGSHOT_COMPONENT(FPSPlayer);

void FPSPlayer::Reflect(engine::FieldVisitor& v) {
  v.Field("hitPoints", hitPoints);
  v.Field("maximumHitPoints", maximumHitPoints);
  v.Field("restarting", restarting);
}

void FPSPlayer::Awake() {
  // A mission left from the pause panel leaves the clock halted; the player
  // starts every mission with it running.
  engine::Time().timeScale = 1;
}

void FPSPlayer::ApplyDamage(float damage, engine::Node* attacker, bool isMeleeAttack) {
  if (dead()) return;
  hitPoints = std::max(0.0f, hitPoints - damage);
}
