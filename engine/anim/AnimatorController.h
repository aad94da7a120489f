#pragma once
// A state machine of clips driven by parameters, loaded from JSON
// (content/anim/*.controller.json):
//
//   { "parameters": [ { "name": "AnimState", "type": "int" },
//                     { "name": "Attack", "type": "trigger" } ],
//     "states": [ { "name": "Idle", "clip": "Idle" },
//                 { "name": "Shoot", "clip": "Shoot", "speed": 1.2, "loop": false } ],
//     "default": "Idle",
//     "transitions": [
//       { "from": "*", "to": "Walk", "blend": 0.25, "when": [ ["AnimState", "==", 1] ] },
//       { "from": "Aim", "to": "Shoot", "blend": 0.05, "when": [ ["Attack"] ] },
//       { "from": "Shoot", "to": "Aim", "blend": 0.1, "exitTime": 1.0 } ] }
//
// "from": "*" is any state (never the target state itself). A condition is
// [param, op, value] with op one of > < >= <= == !=, or [param] for a
// trigger or a true bool. A transition with "exitTime" waits until the state
// has played that fraction of its clip. Triggers stay set until a
// transition that names them fires. "self": true lets a "*" transition
// restart the state it leads to (a kick fired again while it still plays).
#include <string>
#include <vector>

namespace engine {

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParamDef {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  float defaultValue = 0;
};

enum class ConditionOp { Greater, Less, GreaterEqual, LessEqual, Equal, NotEqual, IsSet };

struct AnimCondition {
  int param = -1;
  ConditionOp op = ConditionOp::IsSet;
  float value = 0;
};

struct AnimStateDef {
  std::string name;
  std::string clip;
  float speed = 1;
  int loop = -1;  // -1: as the clip says; 0 or 1: forced
};

struct AnimTransitionDef {
  int from = -1;  // -1: any state
  int to = 0;
  float blend = 0.2f;
  float exitTime = -1;  // < 0: none
  bool toSelf = false;  // a "*" transition may restart its own target state
  std::vector<AnimCondition> conditions;
};

struct AnimatorController {
  std::string path;
  std::vector<AnimParamDef> parameters;
  std::vector<AnimStateDef> states;
  std::vector<AnimTransitionDef> transitions;
  int defaultState = 0;

  int FindState(const std::string& name) const;
  int FindParam(const std::string& name) const;
};

bool ParseAnimatorController(const std::string& text, const std::string& file, AnimatorController& out,
                             std::string* error);

}  // namespace engine
