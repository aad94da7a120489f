/*
 * Reads animation clips from JSON and evaluates their channels at a given time. ParseClipsJson
 * builds each clip, ParseChannel checks and converts its keys, and Finish sorts the events and
 * settles the length. Sample then works on the stored keys alone and needs their times in
 * non-decreasing order, which the parser enforces. Rotations are kept as quaternions in x, y, z, w
 * order. JSON yields step and linear channels; Sample also handles cubic splines, with three
 * stored values per key.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Index of the last key at or before t (0 before the first key).
size_t KeyBefore(const std::vector<float>& times, float t) {
  // upper_bound passes over equal times, so the last of them wins: with keys at 0, 1, 1, 2 and t =
  // 1 the result is index 2. Two keys at one time thus make an instant jump.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  return it == times.begin() ? 0 : size_t(it - times.begin()) - 1;
}

Vec4 Slerp(const Vec4& a, const Vec4& b, float u) {
  const Quat qa(a.w, a.x, a.y, a.z);
  Quat qb(b.w, b.x, b.y, b.z);
  // q and -q are the same rotation; flipping one when the dot product is negative makes the blend
  // take the shorter way round.
  if (glm::dot(qa, qb) < 0) qb = -qb;
  const Quat q = glm::slerp(qa, qb, u);
  return Vec4(q.x, q.y, q.z, q.w);
}

}  // namespace

Vec4 AnimationChannel::Sample(float t) const {
  const size_t n = times.size();
  // An empty channel gives the neutral value: identity for a rotation, ones for a scale (the
  // comparison converts to 1) and zeros for a position.
  if (n == 0) return property == ChannelProperty::Rotation ? Vec4(0, 0, 0, 1) : Vec4(property == ChannelProperty::Scale);
  const bool cubic = interpolation == Interpolation::CubicSpline;
  // A cubic key stores in-tangent, value and out-tangent, so key 2 occupies entries 6 to 8 and its
  // value is entry 7.
  auto value = [&](size_t k) -> const Vec4& { return cubic ? values[k * 3 + 1] : values[k]; };
  if (n == 1 || t <= times.front()) return value(0);
  // With both ends handled, t lies strictly between the first and last key, so k + 1 below is a
  // valid index.
  if (t >= times.back()) return value(n - 1);
  const size_t k = KeyBefore(times, t);
  const float t0 = times[k], t1 = times[k + 1];
  const float dt = t1 - t0;
  // Fraction of the way between the keys: 0.25 for t = 1.5 between 1 and 3.
  const float u = dt > 0 ? (t - t0) / dt : 0;
  switch (interpolation) {
    case Interpolation::Step:
      return value(k);
    case Interpolation::Linear:
      if (property == ChannelProperty::Rotation) return Slerp(values[k], values[k + 1], u);
      return glm::mix(values[k], values[k + 1], u);
    case Interpolation::CubicSpline: {
      const float u2 = u * u, u3 = u2 * u;
      const Vec4& p0 = values[k * 3 + 1];
      // Tangents are rates per unit of time; multiplying by dt fits them to u, which runs from 0
      // to 1. The span uses the left key's out-tangent and the right key's in-tangent.
      const Vec4 m0 = values[k * 3 + 2] * dt;
      const Vec4& p1 = values[(k + 1) * 3 + 1];
      const Vec4 m1 = values[(k + 1) * 3] * dt;
      Vec4 r = (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
      if (property == ChannelProperty::Rotation) {
        // The blend of four terms is not a unit quaternion. It is normalised, or replaced by the
        // identity when too short to divide by.
        const float len = glm::length(r);
        r = len > 1e-6f ? r / len : Vec4(0, 0, 0, 1);
      }
      return r;
    }
  }
  return value(k);
}

void AnimationClip::Finish() {
  // Stable, so events at the same time keep the order they have in the file.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  float last = 0;
  for (const auto& c : channels)
    if (!c.times.empty()) last = std::max(last, c.times.back());
  for (const auto& e : events) last = std::max(last, e.time);
  // A positive length from the file wins. Otherwise the clip ends at its latest key or event: 2
  // for a last key at 1.5 and an event at 2.
  if (length <= 0) length = last;
}

namespace {

using nlohmann::json;

// Returns false so that callers can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& file, const std::string& where, const std::string& what) {
  if (error) *error = file + ": " + where + ": " + what;
  return false;
}

MessageArg ArgOf(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  // Tested before is_number, which is also true for integers: 3 becomes an int and 3.0 a float.
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  return {};
}

bool ParseChannel(const json& j, const std::string& file, const std::string& where, AnimationChannel& c,
                  std::string* error) {
  if (!j.is_object()) return Fail(error, file, where, "a channel must be an object");
  c.target = j.value("target", "");
  const std::string prop = j.value("property", "position");
  if (prop == "position") c.property = ChannelProperty::Position;
  else if (prop == "rotation") c.property = ChannelProperty::Rotation;
  else if (prop == "scale") c.property = ChannelProperty::Scale;
  else return Fail(error, file, where + ".property", "unknown property \"" + prop + "\" (position, rotation, scale)");
  const std::string interp = j.value("interpolation", "linear");
  if (interp == "linear") c.interpolation = Interpolation::Linear;
  else if (interp == "step") c.interpolation = Interpolation::Step;
  else return Fail(error, file, where + ".interpolation", "unknown interpolation \"" + interp + "\" (linear, step)");
  // The reference keeps the conditional's temporary alive. Missing keys become an empty array,
  // which the next check rejects.
  const json& keys = j.contains("keys") ? j["keys"] : json::array();
  if (!keys.is_array() || keys.empty()) return Fail(error, file, where + ".keys", "needs at least one key");
  float previous = -1e30f;
  for (size_t k = 0; k < keys.size(); ++k) {
    const json& key = keys[k];
    const std::string kw = where + ".keys." + std::to_string(k);
    if (!key.is_array() || key.size() < 4 || key.size() > 5)
      return Fail(error, file, kw, "a key is [time, x, y, z] (rotations: Euler degrees, or [time, x, y, z, w])");
    for (const auto& n : key)
      if (!n.is_number()) return Fail(error, file, kw, "a key holds numbers only");
    const float t = key[0].get<float>();
    // Equal times pass, which allows the instant jumps KeyBefore resolves.
    if (t < previous) return Fail(error, file, kw, "key times must not go backwards");
    previous = t;
    const Vec3 xyz(key[1].get<float>(), key[2].get<float>(), key[3].get<float>());
    Vec4 v(xyz, 0);
    if (c.property == ChannelProperty::Rotation) {
      // Five numbers are a quaternion with w last in the file, while Quat takes w first; four are
      // Euler angles in degrees.
      const Quat q = key.size() == 5 ? glm::normalize(Quat(key[4].get<float>(), xyz.x, xyz.y, xyz.z)) : EulerDegrees(xyz);
      v = Vec4(q.x, q.y, q.z, q.w);
    }
    c.times.push_back(t);
    c.values.push_back(v);
  }
  return true;
}

}  // namespace

bool ParseClipsJson(const std::string& text, const std::string& file, std::vector<AnimationClip>& out,
                    std::string* error) {
  // The flags turn exceptions off and allow comments; a syntax error gives a discarded value
  // instead.
  json doc = json::parse(text, nullptr, false, true);
  if (doc.is_discarded()) return Fail(error, file, "document", "not valid JSON");
  if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_array())
    return Fail(error, file, "document", "needs a \"clips\" array");
  for (size_t i = 0; i < doc["clips"].size(); ++i) {
    const json& jc = doc["clips"][i];
    AnimationClip clip;
    // An entry that is not an object gets an empty name and is rejected below, before its other
    // fields are read.
    clip.name = jc.is_object() ? jc.value("name", "") : "";
    const std::string where = "clip " + (clip.name.empty() ? "#" + std::to_string(i) : "\"" + clip.name + "\"");
    if (clip.name.empty()) return Fail(error, file, where, "a clip needs a \"name\"");
    clip.length = jc.value("length", 0.0f);
    clip.loop = jc.value("loop", false);
    if (jc.contains("channels")) {
      const json& chans = jc["channels"];
      if (!chans.is_array()) return Fail(error, file, where + ".channels", "must be an array");
      for (size_t k = 0; k < chans.size(); ++k) {
        AnimationChannel c;
        if (!ParseChannel(chans[k], file, where + ".channels." + std::to_string(k), c, error)) return false;
        clip.channels.push_back(std::move(c));
      }
    }
    if (jc.contains("events")) {
      const json& evs = jc["events"];
      if (!evs.is_array()) return Fail(error, file, where + ".events", "must be an array");
      for (size_t k = 0; k < evs.size(); ++k) {
        const json& je = evs[k];
        if (!je.is_object() || !je.contains("function") || !je["function"].is_string())
          return Fail(error, file, where + ".events." + std::to_string(k), "an event needs a \"function\" name");
        AnimationEvent e;
        e.time = je.value("time", 0.0f);
        e.function = je["function"].get<std::string>();
        if (je.contains("arg")) e.arg = ArgOf(je["arg"]);
        clip.events.push_back(std::move(e));
      }
    }
    clip.Finish();
    // Appended one by one, so clips ahead of a faulty one remain in out when the parse fails.
    out.push_back(std::move(clip));
  }
  return true;
}

}  // namespace engine
