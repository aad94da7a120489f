/*
 * Keeps references to the scene's soldiers and walks that list for two jobs. FindClosestTarget
 * picks one opponent for a soldier and writes the choice straight into that soldier's AI, leaving
 * its target untouched when nobody qualifies. MoveFolowingNpcs, reached through a message, sends
 * an ordered position to the matching soldiers of faction 1. The references can turn null, so both
 * loops test them before use.
 */
#include "enemies/NPCRegistry.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "contracts/PlayerPresence.h"
#include "enemies/AI.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

LONGSHOT_COMPONENT(NPCRegistry);

void NPCRegistry::Reflect(engine::FieldVisitor& v) {
  v.Field("nearestNpcDist", nearestNpcDist);
  v.Field("NpcDist", NpcDist);
  v.Field("playerDist", playerDist);
  v.Field("playerDistMod", playerDistMod);
}

NPCRegistry* NPCRegistry::Find(engine::Scene& scene) {
  engine::Node* manager = scene.FindByName(kNodeName);
  NPCRegistry* registry = manager ? manager->GetComponent<NPCRegistry>() : nullptr;
  if (!registry) {
    // Static, so one line is logged for the whole run, even if further scenes lack the node too.
    static bool reported = false;
    if (!reported) {
      reported = true;
      engine::Log::Error("<color=red>NPCRegistry:</color> no \"NPC Manager\" node with an NPCRegistry in scene \"" +
                         scene.name() + "\"; soldiers find no targets of their own");
    }
  }
  return registry;
}

// The relation is not symmetric: faction 3 is hostile to any number but its own, so (3, 5) is true
// while (5, 3) is false.
bool NPCRegistry::IsEnemyFaction(int myFaction, int other) {
  switch (myFaction) {
    case 1: return other == 2 || other == 3;
    case 2: return other == 1 || other == 3;
    case 3: return other != 3;
    default: return false;
  }
}

void NPCRegistry::RegisterNPC(AI& npc) { Npcs.emplace_back(&npc); }

void NPCRegistry::UnregisterNPC(AI* NpcAI) {
  // Also sweeps out entries whose soldier is already gone.
  std::erase_if(Npcs, [NpcAI](const engine::Ref<AI>& r) { return r.get() == NpcAI || !r; });
}

void NPCRegistry::FindClosestTarget(AI& NpcAIcomponent, const engine::Vec3& myPos, float distance, int myFaction) {
  contracts::PlayerPresence* player = NpcAIcomponent.player();
  engine::Node* playerBody = player ? player->body() : nullptr;
  nearestNpcDist = distance;
  playerDist = playerBody ? glm::distance(myPos, playerBody->position()) : 1e30f;
  playerDistMod = distance;
  // A player who has not been heard must be closer to be noticed when low: with distance 40 and
  // sneakRangeMod 0.5, the range is 20 crouched and 15 prone.
  if (player && !NpcAIcomponent.heardPlayer) {
    if (player->crouched())
      playerDistMod = NpcAIcomponent.sneakRangeMod * distance;
    else if (player->prone())
      playerDistMod = NpcAIcomponent.sneakRangeMod * 0.75f * distance;
  }

  AI* candidate = nullptr;
  for (const engine::Ref<AI>& ref : Npcs) {
    AI* npc = ref.get();
    if (!npc || npc == &NpcAIcomponent) continue;
    NpcDist = glm::distance(myPos, npc->node().position());
    if (NpcDist < distance && NpcDist < nearestNpcDist && IsEnemyFaction(myFaction, npc->factionNum)) {
      candidate = npc;
      nearestNpcDist = NpcDist;
    }
  }

  // nearestNpcDist still equals distance if no soldier qualified. A standing player at 12 m beats
  // a hostile soldier at 15 m. Faction 1 passes over the player unless huntPlayer is set, which
  // overrides range as well as faction.
  const bool choosePlayer =
      playerBody && ((myFaction != 1 && playerDist < playerDistMod && playerDist < nearestNpcDist) ||
                     NpcAIcomponent.huntPlayer);
  if (choosePlayer) {
    NpcAIcomponent.target = playerBody;
    // A null here marks the target as not a soldier; NPCAttack::AimPoint relies on it to choose
    // the aim height.
    NpcAIcomponent.TargetAIComponent = nullptr;
    NpcAIcomponent.targetEyeHeight = 0.25f * player->capsuleHeight();
  } else if (candidate) {
    NpcAIcomponent.TargetAIComponent = candidate;
    NpcAIcomponent.target = &candidate->node();
    NpcAIcomponent.targetEyeHeight = candidate->eyeHeight;
    NpcAIcomponent.lastVisibleTargetPosition =
        candidate->node().position() + candidate->node().up() * candidate->eyeHeight;
  }
}

void NPCRegistry::Awake() {
  OnMessage("MoveFolowingNpcs", [this](const engine::MessageArg& arg) {
    // A message whose argument is not a Vec3 is ignored.
    if (const engine::Vec3* point = std::get_if<engine::Vec3>(&arg)) MoveFolowingNpcs(*point);
  });
}

void NPCRegistry::MoveFolowingNpcs(const engine::Vec3& position) {
  bool spoke = false;
  engine::Random& random = engine::WorldRandom();
  // GoToPosition never registers or unregisters, so the list is stable here.
  for (const engine::Ref<AI>& ref : Npcs) {
    AI* npc = ref.get();
    if (!npc || npc->leadPlayer || npc->factionNum != 1 || !(npc->followPlayer || npc->orderedMove)) continue;
    npc->GoToPosition(position, true);
    npc->followPlayer = false;
    // One soldier answers per order; the others move without a word.
    if (spoke || (npc->moveToFx1.empty() && npc->moveToFx2.empty())) continue;
    if (engine::AudioSource* voice = npc->vocalFx()) {
      voice->clip = random.Value() > 0.5f ? npc->moveToFx1 : npc->moveToFx2;
      voice->pitch = random.Range(0.94f, 1.0f);
      voice->spatialBlend = 0;
      voice->Play();
      spoke = true;
    }
  }
}
