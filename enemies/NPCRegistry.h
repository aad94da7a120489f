#pragma once
// The scene's list of live soldiers, on the one node named "NPC Manager".
// It proposes a target to a soldier that sees and hears nothing (the nearest
// hostile soldier, or the player, within range; line of sight is the
// soldier's own test), relays the player's move order to its followers and
// loses soldiers as they die.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine
class AI;

class NPCRegistry : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(NPCRegistry)
 public:
  static constexpr const char* kNodeName = "NPC Manager";

  std::vector<engine::Ref<AI>> Npcs;
  // Working values of the last search; they mean nothing between calls.
  float nearestNpcDist = 0, NpcDist = 0, playerDist = 0, playerDistMod = 0;

  void Reflect(engine::FieldVisitor& v) override;
  // The player's move order arrives as the message "MoveFolowingNpcs" with
  // the aimed ground point.
  void Awake() override;

  // The registry of the scene, or null (one log line the first time).
  static NPCRegistry* Find(engine::Scene& scene);

  void RegisterNPC(AI& npc);
  void UnregisterNPC(AI* NpcAI);
  void FindClosestTarget(AI& NpcAIcomponent, const engine::Vec3& myPos, float distance, int myFaction);
  void MoveFolowingNpcs(const engine::Vec3& position);

  // Whether a soldier of faction `myFaction` treats faction `other` as an enemy.
  static bool IsEnemyFaction(int myFaction, int other);
};
