// The soldiers' console commands: `ai PATH` prints what a soldier is doing,
// `ailog on|off` switches the log of behaviour transitions.
#include <cstdio>

#include <glm/geometric.hpp>
#include <string>

#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/NPCAttack.h"
#include <cstdlib>

#include "contracts/PlayerPresence.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/core/Node.h"

namespace {

using engine::Args;
using engine::CommandResult;
using engine::QueryResult;
namespace Console = engine::Console;

// Builds the line that `ai PATH` prints. A missing target reads as "none" and a missing damage or
// attack component as 0, so hp=0 alone does not prove a death; hp is also rounded, so 0.4 prints
// as 0. snprintf cuts the text at 511 characters, so a long path status can lose its tail.
std::string Describe(const AI& ai) {
  const engine::Node* t = ai.target.get();
  std::string targetName = "none";
  if (t) targetName = ai.IsPlayerOrLean(t) ? "player" : t->Path();
  const CharacterDamage* damage = ai.damage();
  const NPCAttack* attack = ai.attack();
  char line[512];
  std::snprintf(line, sizeof line, "%s target=%s visible=%s behind=%s heard=%s hp=%.0f shots=%d path=%s",
                AIStateName(ai.state), targetName.c_str(), ai.targetVisible ? "yes" : "no",
                ai.playerIsBehind ? "yes" : "no", ai.heardPlayer || ai.heardTarget ? "yes" : "no",
                damage ? double(damage->hitPoints) : 0.0, attack ? attack->shotsTotal : 0, ai.PathStatus().c_str());
  return line;
}

// Resolves the node first and then its AI, and fails with a message at whichever step finds
// nothing. Registration asks for one or two arguments, so a[0] is present, and a[1] is read only
// after the size check.
QueryResult AiQuery(const Args& a) {
  std::string error;
  engine::Node* n = Console::FindNode(a[0], &error);
  if (!n) return QueryResult::Fail(error);
  AI* ai = n->GetComponent<AI>();
  if (!ai) return QueryResult::Fail("node " + n->Path() + " has no AI");
  // "ai PATH state" prints the state alone, for expect lines.
  if (a.size() == 2) {
    if (a[1] == "state") return QueryResult::Value(AIStateName(ai->state));
    if (a[1] == "waypoint") return QueryResult::Value(ai->curWayPoint ? ai->curWayPoint->name() : "none");
    if (a[1] == "target") {
      const engine::Node* t = ai->target.get();
      return QueryResult::Value(!t ? "none" : ai->IsPlayerOrLean(t) ? "player" : t->Path());
    }
    if (a[1] == "visible") return QueryResult::Value(ai->targetVisible ? "yes" : "no");
    if (a[1] == "behind") return QueryResult::Value(ai->playerIsBehind ? "yes" : "no");
    if (a[1] == "heard") return QueryResult::Value(ai->heardPlayer || ai->heardTarget ? "yes" : "no");
    if (a[1] == "shots") return QueryResult::Value(std::to_string(ai->attack() ? ai->attack()->shotsTotal : 0));
    return QueryResult::Fail("usage: ai PATH [state|waypoint|target|visible|behind|heard|shots]");
  }
  return QueryResult::Value(Describe(*ai));
}

// Null when no scene is active or the scene holds no player, so the caller has to check.
contracts::PlayerPresence* ScenePlayer() {
  engine::Scene* scene = engine::TheEngine().activeScene();
  return scene ? contracts::PlayerPresence::Find(*scene) : nullptr;
}

// Puts the player's feet on the ground `metres` behind or in front of a
// soldier, along its facing, so scripts can test the blind spot and sight.
CommandResult Stand(const Args& a) {
  if (a[0] != "behind" && a[0] != "front") return CommandResult::Fail("usage: stand behind|front PATH METRES");
  std::string error;
  engine::Node* n = Console::FindNode(a[1], &error);
  if (!n) return CommandResult::Fail(error);
  char* end = nullptr;
  // strtof leaves end at the first character it could not use: "3m" stops at "m" and is refused.
  // An empty string would leave end on the terminator and pass as 0, hence the separate test. A
  // negative number is accepted and swaps the two sides.
  const float metres = std::strtof(a[2].c_str(), &end);
  if (a[2].empty() || *end) return CommandResult::Fail("expected metres, got \"" + a[2] + "\"");
  engine::Vec3 fwd = n->forward();
  // Dropping the vertical part before normalising keeps metres a horizontal distance even if the
  // soldier is tilted. A facing straight up or down has almost no length left to normalise, so +Z
  // stands in.
  fwd.y = 0;
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : engine::Vec3(0, 0, 1);
  // For a soldier at (10, 0, 5) facing +Z, "behind" with 3 metres gives (10, 0, 2). The height is
  // the soldier's own.
  const engine::Vec3 feet = n->position() + fwd * (a[0] == "front" ? metres : -metres);
  // The player's own teleport puts the body at rest there.
  char line[128];
  std::snprintf(line, sizeof line, "teleport %.3f %.3f %.3f", feet.x, feet.y, feet.z);
  // The empty callback drops the teleport's output, while its result becomes the result of this
  // command.
  return Console::Execute(line, [](const std::string&) {});
}

// What a weapon reports when a shot starts, for scripts that test hearing
// without aiming a weapon.
CommandResult Gunfire(const Args& a) {
  if (!a.empty() && a[0] != "silenced") return CommandResult::Fail("usage: gunfire [silenced]");
  contracts::PlayerPresence* player = ScenePlayer();
  if (!player) return CommandResult::Fail("no player in the scene");
  // The check above leaves "silenced" as the only possible argument, so having one means a
  // silenced shot.
  player->ReportShot(float(engine::Time().time), !a.empty());
  return CommandResult::Ok();
}

// Initialising this constant runs the lambda, which registers the commands without a call from
// elsewhere; the value itself carries no information.
const bool registered = [] {
  Console::Register("stand", 3, 3, "stand behind|front PATH METRES (put the player there, along a soldier's facing)",
                    Stand);
  Console::Register("gunfire", 0, 1, "gunfire [silenced] (the player's weapon reports a shot to the soldiers)",
                    Gunfire);
  Console::RegisterQuery("ai", 1, 2,
                         "ai PATH [state|waypoint|target|visible|behind|heard|shots] (a soldier's behaviour, target, sight, path)",
                         AiQuery);
  Console::Register("ailog", 1, 1, "ailog on|off (log every soldier's behaviour transitions)", [](const Args& a) {
    if (a[0] != "on" && a[0] != "off") return CommandResult::Fail("usage: ailog on|off");
    AI::logTransitions = a[0] == "on";
    return CommandResult::Ok();
  });
  return true;
}();

}  // namespace
