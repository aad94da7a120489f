/*
 * Parses a controller document into parameters, states and transitions, with names resolved to
 * indices so that testing a transition compares no strings. The order follows the dependencies:
 * parameters, states, the default, then transitions, whose conditions look names up in the lists
 * filled before them. A rejected entry ends the parse with a message giving the file and the
 * place. The output may then be half filled, so a caller has to discard it on false, as
 * AnimationLibrary does.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

namespace engine {

// Returns the first match, and the parser accepts duplicates, so of two states with one name the
// later cannot be reached by name.
int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

int AnimatorController::FindParam(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

namespace {

using nlohmann::json;

// Returns false so that callers can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& file, const std::string& where, const std::string& what) {
  if (error) *error = file + ": " + where + ": " + what;
  return false;
}

bool ParseOp(const std::string& s, ConditionOp& op) {
  static const std::pair<const char*, ConditionOp> kOps[] = {
      {">", ConditionOp::Greater},  {"<", ConditionOp::Less},   {">=", ConditionOp::GreaterEqual},
      {"<=", ConditionOp::LessEqual}, {"==", ConditionOp::Equal}, {"!=", ConditionOp::NotEqual}};
  for (auto& [name, o] : kOps)
    if (s == name) {
      op = o;
      return true;
    }
  return false;
}

bool ParseCondition(const json& j, const AnimatorController& c, const std::string& file, const std::string& where,
                    AnimCondition& out, std::string* error) {
  if (!j.is_array() || j.empty() || !j[0].is_string())
    return Fail(error, file, where, "a condition is [param, op, value] or [param]");
  // Resolved against the parameters already in c; the index also fits Animator's params_, which is
  // copied in the same order.
  out.param = c.FindParam(j[0].get<std::string>());
  if (out.param < 0) return Fail(error, file, where, "unknown parameter \"" + j[0].get<std::string>() + "\"");
  if (j.size() == 1) {
    out.op = ConditionOp::IsSet;
    return true;
  }
  if (j.size() != 3 || !j[1].is_string() || !ParseOp(j[1].get<std::string>(), out.op))
    return Fail(error, file, where, "the operator must be one of > < >= <= == !=");
  // Parameters are floats at run time, so a condition like ["grounded", "==", true] compares with
  // 1.0.
  if (j[2].is_boolean()) out.value = j[2].get<bool>() ? 1.0f : 0.0f;
  else if (j[2].is_number()) out.value = j[2].get<float>();
  else return Fail(error, file, where, "the value must be a number or a bool");
  return true;
}

}  // namespace

bool ParseAnimatorController(const std::string& text, const std::string& file, AnimatorController& out,
                             std::string* error) {
  // Bad syntax yields a discarded value instead of an exception, and comments in the text are
  // accepted.
  json doc = json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) return Fail(error, file, "document", "not a JSON object");
  out = AnimatorController{};
  out.path = file;
  for (const json& p : doc.value("parameters", json::array())) {
    AnimParamDef d;
    d.name = p.value("name", "");
    const std::string type = p.value("type", "float");
    if (d.name.empty()) return Fail(error, file, "parameters", "a parameter needs a name");
    if (type == "float") d.type = AnimParamType::Float;
    else if (type == "int") d.type = AnimParamType::Int;
    else if (type == "bool") d.type = AnimParamType::Bool;
    else if (type == "trigger") d.type = AnimParamType::Trigger;
    else return Fail(error, file, "parameter \"" + d.name + "\"", "unknown type \"" + type + "\"");
    if (p.contains("default")) {
      const json& v = p["default"];
      d.defaultValue = v.is_boolean() ? (v.get<bool>() ? 1.0f : 0.0f) : v.is_number() ? v.get<float>() : 0.0f;
    }
    out.parameters.push_back(std::move(d));
  }
  for (const json& s : doc.value("states", json::array())) {
    AnimStateDef d;
    d.name = s.value("name", "");
    if (d.name.empty()) return Fail(error, file, "states", "a state needs a name");
    d.clip = s.value("clip", d.name);
    d.speed = s.value("speed", 1.0f);
    // Stored as 1 or 0 when given; Animator takes a negative value to mean the clip's own flag.
    if (s.contains("loop")) d.loop = s["loop"].get<bool>() ? 1 : 0;
    out.states.push_back(std::move(d));
  }
  if (out.states.empty()) return Fail(error, file, "states", "a controller needs at least one state");
  const std::string def = doc.value("default", out.states[0].name);
  out.defaultState = out.FindState(def);
  if (out.defaultState < 0) return Fail(error, file, "default", "unknown state \"" + def + "\"");
  const json transitions = doc.value("transitions", json::array());
  for (size_t i = 0; i < transitions.size(); ++i) {
    const json& t = transitions[i];
    // Example: the first condition of the third transition is reported as transitions.2.when.0.
    const std::string where = "transitions." + std::to_string(i);
    AnimTransitionDef d;
    const std::string from = t.value("from", "*"), to = t.value("to", "");
    // -1 stands for any state, but FindState also gives -1 for an unknown name, so the check below
    // tells them apart by comparing from with "*".
    d.from = from == "*" ? -1 : out.FindState(from);
    d.to = out.FindState(to);
    if (from != "*" && d.from < 0) return Fail(error, file, where + ".from", "unknown state \"" + from + "\"");
    if (d.to < 0) return Fail(error, file, where + ".to", "unknown state \"" + to + "\"");
    d.blend = t.value("blend", 0.2f);
    // A negative value means no exit time; otherwise it is compared with normalizedTime, so 0.9
    // waits until nine tenths of the clip have played.
    d.exitTime = t.value("exitTime", -1.0f);
    d.toSelf = t.value("self", false);
    const json when = t.value("when", json::array());
    for (size_t k = 0; k < when.size(); ++k) {
      AnimCondition c;
      if (!ParseCondition(when[k], out, file, where + ".when." + std::to_string(k), c, error)) return false;
      d.conditions.push_back(c);
    }
    out.transitions.push_back(std::move(d));
  }
  return true;
}

}  // namespace engine
