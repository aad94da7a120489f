#pragma once
// The player's hit points: damage (with a raised melee guard), healing and
// regeneration, hunger and thirst, death and the restart. The fields are the
// FPSPlayer's (designers set them there); this is what acts on them.
#include "engine/core/Ref.h"

namespace engine {
class Node;
}
class FPSPlayer;

class PlayerVitals {
 public:
  explicit PlayerVitals(FPSPlayer& player) : p_(player) {}

  void ApplyDamage(float damage, engine::Node* attacker, bool isMeleeAttack);
  void HealPlayer(float healAmt, bool isHungryThirsty);
  void UpdateHunger(float hungerAmt);
  void UpdateThirst(float thirstAmt);
  void Die();
  void RestartMap();

  void SetUpReadouts();
  // Per frame.
  void UpdateRegeneration();
  void UpdateHungerAndThirst();

 private:
  // Hunger and thirst work alike on their own fields.
  struct Need;
  Need Hunger();
  Need Thirst();
  void ChangeNeed(const Need& need, float amount);
  void UpdateNeed(const Need& need, float now);
  void ShowNeed(const Need& need);

  bool TryBlock(float& damage, engine::Node* attacker, bool isMeleeAttack);
  void RefreshHealthReadouts();
  void PlayPainSound(float damage);
  // What death and a restart share: the fade out to the reload and the
  // walker brought to a stop.
  void FadeOutAndStop();

  FPSPlayer& p_;
};
