// The soldiers' console commands: `ai PATH` prints what a soldier is doing,
// `ailog on|off` switches the log of behaviour transitions.
#include <cstdio>
#include <string>

#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/NPCAttack.h"
#include "engine/core/Console.h"
#include "engine/core/Node.h"

namespace {

using engine::Args;
using engine::CommandResult;
using engine::QueryResult;
namespace Console = engine::Console;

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
    if (a[1] == "shots") return QueryResult::Value(std::to_string(ai->attack() ? ai->attack()->shotsTotal : 0));
    return QueryResult::Fail("usage: ai PATH [state|waypoint|target|visible|shots]");
  }
  return QueryResult::Value(Describe(*ai));
}

const bool registered = [] {
  Console::RegisterQuery("ai", 1, 2,
                         "ai PATH [state|waypoint|target|visible|shots] (a soldier's behaviour, target, sight, path)",
                         AiQuery);
  Console::Register("ailog", 1, 1, "ailog on|off (log every soldier's behaviour transitions)", [](const Args& a) {
    if (a[0] != "on" && a[0] != "off") return CommandResult::Fail("usage: ailog on|off");
    AI::logTransitions = a[0] == "on";
    return CommandResult::Ok();
  });
  return true;
}();

}  // namespace
