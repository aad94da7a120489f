/*
 * Plays clips as a stack of up to four layers and writes the blended result to the local
 * transforms of the bound nodes. Bind does its work once and resolves clips, target nodes and
 * parameters to the indices the frame code relies on. Evaluate then drives a frame: it starts the
 * default state if nothing plays, takes at most one transition, advances time, sends events, drops
 * covered layers, then samples and mixes. Play and transitions both go through StartLayer, which
 * pushes the new layer on top.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/SkinnedModel.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(Animator);

namespace {

const std::string kNone;

// Direct children are compared before descending, so a near match wins over one deeper in an
// earlier sibling. The root itself is not tested.
Node* FindBelow(Node& root, std::string_view name) {
  for (int i = 0; i < root.childCount(); ++i) {
    Node* c = root.child(i);
    if (c->name() == name) return c;
  }
  for (int i = 0; i < root.childCount(); ++i)
    if (Node* n = FindBelow(*root.child(i), name)) return n;
  return nullptr;
}

// How many times an event at `at` in a clip of `length` lies in [from, to)
// of unwrapped play time, counting at most a few passes so a huge step
// cannot flood the node with messages.
int Passes(float at, float length, bool loop, float from, float to, bool reachedEnd) {
  if (!loop || length <= 0) {
    const bool inside = at >= from && (at < to || (reachedEnd && at <= length));
    return inside ? 1 : 0;
  }
  constexpr int kMaxPasses = 4;
  int count = 0;
  const float first = std::floor(from / length);
  // Example: length 1, event at 0.25, from 0.9 to 2.5. Starting at k = 0, 0.25 lies before from,
  // 1.25 and 2.25 count, and 3.25 ends the loop, so the result is 2.
  for (float k = first; count < kMaxPasses; k += 1) {
    const float t = at + k * length;
    if (t >= to) break;
    if (t >= from) ++count;
  }
  return count;
}

}  // namespace

void Animator::Reflect(FieldVisitor& v) {
  v.Field("controller", controller);
  v.Field("model", model);
  v.Field("clips", clips);
  v.Field("playOnStart", playOnStart);
  v.Field("speed", speed);
}

void Animator::Awake() {
  OnMessage("Play", [this](const MessageArg& a) {
    if (auto s = std::get_if<std::string>(&a)) Play(*s, 0.1f);
  });
}

void Animator::OnEnable() {}

void Animator::Start() {
  Bind();
  if (!playOnStart.empty()) Play(playOnStart, 0);
  else StartDefault();
}

// Does nothing while a layer exists, so Evaluate can call it each frame. It also covers a
// playOnStart name that was not found: the controller's default then starts on the next Evaluate.
void Animator::StartDefault() {
  if (controller_ && layerCount_ == 0)
    StartLayer(FindBound(controller_->states[size_t(controller_->defaultState)].clip), controller_->defaultState, 0);
}

void Animator::AddClips(const std::vector<AnimationClip>& list, const std::string& source) {
  for (const AnimationClip& c : list) {
    // Points at the library's clip instead of copying it; channelTarget runs parallel to the
    // clip's channels.
    BoundClip b{&c, {}};
    b.channelTarget.reserve(c.channels.size());
    for (const AnimationChannel& ch : c.channels) b.channelTarget.push_back(BindTarget(ch.target, c.name));
    boundClips_.push_back(std::move(b));
  }
}

int Animator::BindTarget(const std::string& path, const std::string& clipName) {
  Node* n = nullptr;
  if (path.empty() || path == ".") n = &node();
  else if (path.find('/') != std::string::npos) n = node().Find(path);
  else n = FindBelow(node(), path);
  if (!n) {
    if (std::find(reported_.begin(), reported_.end(), path) == reported_.end()) {
      reported_.push_back(path);
      Log::Warning("<color=red>Animator:</color> clip \"" + clipName + "\" animates \"" + path +
                   "\", which is not below " + node().Path() + "; that part keeps its pose");
    }
    return -1;
  }
  // Channels for the same node share one target, so their properties land in one pose entry. A new
  // target records the node's current local transform as its rest pose, so binding has to come
  // before this animator moves anything.
  for (size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i].node.get() == n) return int(i);
  targets_.push_back({Ref<Node>(n), n->localPosition(), n->localRotation(), n->localScale()});
  return int(targets_.size()) - 1;
}

void Animator::Bind() {
  if (bound_) return;
  // Set before the work, so binding is attempted once; later changes to controller, model or clips
  // have no effect on this animator.
  bound_ = true;
  AnimationLibrary& lib = AnimationLibrary::Get();
  if (!controller.empty()) controller_ = lib.Controller(controller);
  // FindBound returns the first match, so the order of these sources matters: when names collide,
  // a model's clip hides one from the JSON files.
  if (auto* skinned = node().GetComponent<SkinnedModel>(); skinned && model.empty())
    AddClips(skinned->asset().clips, skinned->model);
  if (!model.empty()) AddClips(lib.Model(model).clips, model);
  for (const std::string& file : clips) AddClips(lib.Clips(file), file);
  // Sized after the last AddClips, because targets_ is complete only then; SamplePose writes by
  // target index and does not grow these arrays.
  pose_.resize(targets_.size());
  scratch_.resize(targets_.size());
  if (controller_) {
    // Copied in the controller's order, since conditions address params_ by the index the parser
    // found in that list.
    for (const AnimParamDef& p : controller_->parameters) params_.push_back({p.name, p.type, p.defaultValue});
    // One line for all of them: a clip file that failed to load leaves
    // every state without its clip, and that is one fault, not a dozen.
    std::string missing;
    int count = 0;
    for (const AnimStateDef& s : controller_->states)
      if (FindBound(s.clip) < 0) {
        missing += (count++ ? ", \"" : "\"") + s.clip + "\"";
      }
    if (count == 1)
      Log::Warning("<color=red>Animator:</color> " + controller_->path + ": a state plays clip " + missing +
                   ", which " + node().Path() + " does not have (field clips); the state holds the bind pose");
    else if (count > 1)
      Log::Warning("<color=red>Animator:</color> " + controller_->path + ": " + std::to_string(count) +
                   " states play clips " + node().Path() + " does not have (field clips): " + missing +
                   "; those states hold the bind pose");
  }
}

int Animator::FindBound(std::string_view name) const {
  for (size_t i = 0; i < boundClips_.size(); ++i)
    if (boundClips_[i].clip->name == name) return int(i);
  return -1;
}

bool Animator::HasClip(std::string_view name) const {
  return FindBound(name) >= 0 || (controller_ && controller_->FindState(std::string(name)) >= 0);
}

// --- parameters ---

Animator::Param* Animator::FindParam(std::string_view name, const char* setter) {
  for (Param& p : params_)
    if (p.name == name) return &p;
  if (!controller_) {
    // Without a controller parameters are free-form: the first Set makes one.
    params_.push_back({std::string(name), AnimParamType::Float, 0});
    return &params_.back();
  }
  if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
    reported_.push_back(std::string(name));
    Log::Warning("<color=red>Animator:</color> " + std::string(setter) + "(\"" + std::string(name) + "\") on " +
                 node().Path() + ": " + controller_->path + " has no such parameter");
  }
  return nullptr;
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
  for (const Param& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
  Bind();
  if (Param* p = FindParam(name, "SetFloat")) p->value = value;
}
void Animator::SetInt(std::string_view name, int value) {
  Bind();
  if (Param* p = FindParam(name, "SetInt")) p->value = float(value);
}
void Animator::SetBool(std::string_view name, bool value) {
  Bind();
  if (Param* p = FindParam(name, "SetBool")) p->value = value ? 1.0f : 0.0f;
}
void Animator::ResetTriggers(std::string_view keep) {
  Bind();
  for (Param& p : params_)
    if (p.type == AnimParamType::Trigger && p.name != keep) p.value = 0;
}
const AnimatorController* Animator::LoadedController() {
  Bind();
  return controller_;
}
void Animator::SetTrigger(std::string_view name) {
  Bind();
  if (Param* p = FindParam(name, "SetTrigger")) p->value = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  Bind();
  if (Param* p = FindParam(name, "ResetTrigger")) p->value = 0;
}
float Animator::GetFloat(std::string_view name) const {
  const Param* p = FindParam(name);
  return p ? p->value : 0;
}
int Animator::GetInt(std::string_view name) const { return int(std::lround(GetFloat(name))); }
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0; }

// --- playing ---

bool Animator::StartLayer(int clip, int state, float fade) {
  if (layerCount_ == kMaxLayers) {
    // The oldest layers are buried under the newer ones by now: drop one.
    std::move(layers_ + 1, layers_ + kMaxLayers, layers_);
    --layerCount_;
  }
  Layer& l = layers_[layerCount_++];
  l = Layer{};
  l.clip = clip;
  l.state = state;
  l.fade = layerCount_ == 1 ? 0 : std::max(0.0f, fade);
  const AnimationClip* c = clip >= 0 ? boundClips_[size_t(clip)].clip : nullptr;
  l.loop = c && c->loop;
  if (state >= 0) {
    const AnimStateDef& s = controller_->states[size_t(state)];
    l.speed = s.speed;
    // A negative loop in the state leaves the clip's own flag in force.
    if (s.loop >= 0) l.loop = s.loop == 1;
    currentName_ = &s.name;
  } else {
    currentName_ = c ? &c->name : nullptr;
  }
  return true;
}

bool Animator::Play(std::string_view name, float fade) {
  Bind();
  // States are tried first, so a state hides a clip of the same name. A clip played directly gets
  // state -1, which only any-state transitions can leave.
  if (controller_) {
    for (size_t s = 0; s < controller_->states.size(); ++s)
      if (controller_->states[s].name == name)
        return StartLayer(FindBound(controller_->states[s].clip), int(s), fade);
  }
  const int clip = FindBound(name);
  if (clip < 0) {
    if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
      reported_.push_back(std::string(name));
      Log::Warning("<color=red>Animator:</color> " + node().Path() + " has no clip or state \"" + std::string(name) +
                   "\"; the pose stays");
    }
    return false;
  }
  return StartLayer(clip, -1, fade);
}

const std::string& Animator::currentName() const { return currentName_ ? *currentName_ : kNone; }

bool Animator::IsPlaying(std::string_view name) const { return layerCount_ > 0 && currentName() == name; }

float Animator::normalizedTime() const {
  if (layerCount_ == 0) return 0;
  const Layer& l = layers_[layerCount_ - 1];
  const AnimationClip* c = l.clip >= 0 ? boundClips_[size_t(l.clip)].clip : nullptr;
  // A state without a clip, or with one of no length, counts as finished, so an exitTime of up to
  // 1 does not hold it back.
  if (!c || c->length <= 0) return 1;
  // With length 2 and time 5, a looping layer gives 2.5 and a one-shot gives 1, so an exitTime
  // above 1 can be reached by looping clips alone.
  return l.loop ? l.time / c->length : std::min(1.0f, l.time / c->length);
}

bool Animator::ConditionsHold(const AnimTransitionDef& t) const {
  for (const AnimCondition& c : t.conditions) {
    const float v = params_[size_t(c.param)].value;
    bool ok = false;
    switch (c.op) {
      case ConditionOp::Greater: ok = v > c.value; break;
      case ConditionOp::Less: ok = v < c.value; break;
      case ConditionOp::GreaterEqual: ok = v >= c.value; break;
      case ConditionOp::LessEqual: ok = v <= c.value; break;
      case ConditionOp::Equal: ok = std::fabs(v - c.value) < 1e-4f; break;
      case ConditionOp::NotEqual: ok = std::fabs(v - c.value) >= 1e-4f; break;
      case ConditionOp::IsSet: ok = v != 0; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::CheckTransitions() {
  if (!controller_ || layerCount_ == 0) return;
  const int current = layers_[layerCount_ - 1].state;
  // List order is priority: the first transition that passes is taken.
  for (const AnimTransitionDef& t : controller_->transitions) {
    if (t.from >= 0 && t.from != current) continue;
    // Without this test, an any-state transition whose condition stays true would restart its own
    // target each frame; toSelf opts in to restarting.
    if (t.from < 0 && t.to == current && !t.toSelf) continue;
    // Any-state transitions that carry an exit time are skipped; the others wait for the fraction
    // played.
    if (t.exitTime >= 0 && (t.from < 0 || normalizedTime() < t.exitTime)) continue;
    if (!ConditionsHold(t)) continue;
    // Consumes just the triggers this transition tests; others stay set for later frames.
    for (const AnimCondition& c : t.conditions)
      if (params_[size_t(c.param)].type == AnimParamType::Trigger) params_[size_t(c.param)].value = 0;
    StartLayer(FindBound(controller_->states[size_t(t.to)].clip), t.to, t.blend);
    return;  // one transition per frame, as the new state has not played yet
  }
}

void Animator::FireEvents(const Layer& layer, float from, float to) {
  if (layer.clip < 0) return;
  const AnimationClip& c = *boundClips_[size_t(layer.clip)].clip;
  if (c.events.empty()) return;
  const bool reachedEnd = !layer.loop && to >= c.length;
  for (const AnimationEvent& e : c.events) {
    const int n = Passes(e.time, c.length, layer.loop, from, to, reachedEnd);
    for (int i = 0; i < n; ++i) node().SendMessage(e.function, e.arg);
  }
}

void Animator::SamplePose(const Layer& layer, std::vector<Pose>& out) const {
  // Starting from the rest pose means a target this clip does not drive returns to its bind-time
  // transform instead of keeping what another clip left there.
  for (size_t i = 0; i < targets_.size(); ++i)
    out[i] = {targets_[i].restPosition, targets_[i].restRotation, targets_[i].restScale};
  if (layer.clip < 0) return;
  const BoundClip& b = boundClips_[size_t(layer.clip)];
  const float len = b.clip->length;
  float t = layer.time;
  if (len > 0) t = layer.loop ? std::fmod(t, len) : std::min(t, len);
  for (size_t k = 0; k < b.clip->channels.size(); ++k) {
    const int target = b.channelTarget[k];
    if (target < 0) continue;
    const AnimationChannel& ch = b.clip->channels[k];
    const Vec4 v = ch.Sample(t);
    Pose& p = out[size_t(target)];
    switch (ch.property) {
      case ChannelProperty::Position: p.position = Vec3(v); break;
      // Quat takes w first, while the keys store x y z w.
      case ChannelProperty::Rotation: p.rotation = Quat(v.w, v.x, v.y, v.z); break;
      case ChannelProperty::Scale: p.scale = Vec3(v); break;
    }
  }
}

void Animator::LateUpdate() { Evaluate(Time().deltaTime); }

void Animator::Evaluate(float dt) {
  Bind();
  StartDefault();
  // Transitions look at the time reached last frame, before this step is added; a layer pushed
  // here advances with the others below.
  CheckTransitions();
  if (layerCount_ == 0 || targets_.empty()) return;
  // A negative speed freezes time instead of playing backwards. Fades use plain dt, so they finish
  // even at speed 0. With speed 2, layer speed 0.5 and dt 0.02, time and faded both grow by 0.02.
  const float step = std::max(0.0f, dt * speed);
  for (int i = 0; i < layerCount_; ++i) {
    Layer& l = layers_[i];
    const float from = l.time;
    l.time += step * std::max(0.0f, l.speed);
    l.faded += std::max(0.0f, dt);
    if (i == layerCount_ - 1) FireEvents(l, from, l.time);
  }
  // A layer that has fully faded in hides everything under it.
  for (int i = layerCount_ - 1; i > 0; --i)
    if (layers_[i].weight() >= 1) {
      // With four layers and index 2 at full weight, layers 2 and 3 move to 0 and 1 and the count
      // becomes 2. Searching from the top drops as many layers as possible.
      std::move(layers_ + i, layers_ + layerCount_, layers_);
      layerCount_ -= i;
      break;
    }
  SamplePose(layers_[0], pose_);
  for (int i = 1; i < layerCount_; ++i) {
    // Upper layers are mixed in order over the result so far: two layers at weight 0.5 above the
    // bottom one leave position shares of 0.25, 0.25 and 0.5.
    SamplePose(layers_[i], scratch_);
    const float w = layers_[i].weight();
    for (size_t k = 0; k < pose_.size(); ++k) {
      Pose& a = pose_[k];
      const Pose& b = scratch_[k];
      a.position = glm::mix(a.position, b.position, w);
      a.scale = glm::mix(a.scale, b.scale, w);
      Quat qb = b.rotation;
      // q and -q are the same rotation; flipping the sign makes the blend take the shorter arc.
      if (glm::dot(a.rotation, qb) < 0) qb = -qb;
      a.rotation = glm::slerp(a.rotation, qb, w);
    }
  }
  for (size_t k = 0; k < targets_.size(); ++k) {
    Node* n = targets_[k].node.get();
    // A target without a node is passed over but keeps its slot, because channelTarget holds
    // positions in targets_.
    if (!n) continue;
    n->SetLocalPosition(pose_[k].position);
    n->SetLocalRotation(pose_[k].rotation);
    n->SetLocalScale(pose_[k].scale);
  }
}

}  // namespace engine
