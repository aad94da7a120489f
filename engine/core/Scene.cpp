/*
 * Takes a scene's nodes and components through their lifecycle and each frame. Begin and
 * ResumeCallbacks awaken loaded nodes; later changes go through ActivateComponent and
 * DeactivateComponent, which keep active_, the phase lists and the Start queue in step. Callbacks
 * may add, disable or destroy things while a list is being walked, so leavers become null slots,
 * newcomers go at the end and destruction is queued. Coroutine sequences and timers are polled in
 * RunSequences. EndOfFrame carries out the queued destruction and closes the gaps, so it must not
 * run inside a pass over those lists.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <exception>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Slack for clock comparisons: with a wake time of 3.0 and a clock that has summed to 2.9999995,
// the wait is over now instead of one frame later.
constexpr double kTimeEpsilon = 1e-6;
}

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // Unloading: every live component is disabled and destroyed, sequences first
  // so none resumes into a half-torn scene.
  for (auto& e : sequences_)
    if (e.handle) e.handle.destroy();
  sequences_.clear();
  timers_.clear();
  for (size_t i = 0; i < roots_.size(); ++i) {
    std::vector<Node*> stack{roots_[i].get()};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      for (size_t c = 0; c < n->components_.size(); ++c) {
        Component* comp = n->components_[c].get();
        if (comp->onEnableCalled_) {
          comp->onEnableCalled_ = false;
          Call(comp, &Component::OnDisable, "OnDisable");
        }
        if (comp->awoken_) Call(comp, &Component::OnDestroy, "OnDestroy");
      }
      for (auto& ch : n->children_) stack.push_back(ch.get());
    }
  }
  // A second sweep, for sequences that the OnDisable and OnDestroy callbacks above may have
  // started.
  for (auto& e : sequences_)
    if (e.handle) e.handle.destroy();
  sequences_.clear();
  // These lists hold raw pointers, so they are emptied before roots_ frees the components.
  // systems_ goes after roots_, so the systems still exist while component destructors run.
  active_.clear();
  for (auto& list : phaseLists_) list.clear();
  pendingStart_.clear();
  roots_.clear();
  systems_.clear();
}

Node* Scene::CreateNode(std::string name, Node* parent) {
  auto node = std::make_unique<Node>(*this, std::move(name));
  Node* raw = node.get();
  raw->parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(std::move(node));
  raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  return raw;
}

// Matches the first segment against the roots and leaves the rest to Node::Find: "/A/B/#2" splits
// into "A" and "B/#2". Among roots of the same name the earliest wins.
Node* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  Node* start = nullptr;
  if (first[0] == '#') {
    int index = std::atoi(std::string(first.substr(1)).c_str());
    if (index >= 0 && index < int(roots_.size())) start = roots_[index].get();
  } else {
    for (auto& r : roots_)
      if (r->name() == first) {
        start = r.get();
        break;
      }
  }
  if (!start) return nullptr;
  return rest.empty() ? start : start->Find(rest);
}

namespace {
template <class Pred>
Node* FindDepthFirst(Node* n, const Pred& pred) {
  if (pred(n)) return n;
  for (int i = 0; i < n->childCount(); ++i)
    if (Node* f = FindDepthFirst(n->child(i), pred)) return f;
  return nullptr;
}
}  // namespace

Node* Scene::FindByName(std::string_view name) const {
  for (auto& r : roots_)
    if (Node* f = FindDepthFirst(r.get(), [&](Node* n) { return n->name() == name; })) return f;
  return nullptr;
}

Node* Scene::FindWithTag(std::string_view tag) const {
  for (auto& r : roots_)
    if (Node* f = FindDepthFirst(r.get(), [&](Node* n) { return n->activeInHierarchy() && n->tag == tag; }))
      return f;
  return nullptr;
}

// begun_ is set before the loop so that components attached by an Awake are activated at once. The
// loop also reaches roots created by an Awake, and the flags in ActivateComponent keep their
// components from being awakened twice.
void Scene::Begin() {
  if (begun_) return;
  begun_ = true;
  for (size_t i = 0; i < roots_.size(); ++i) {
    roots_[i]->UpdateActiveInHierarchy(true);
    AwakenSubtree(roots_[i].get());
  }
}

void Scene::ResumeCallbacks(Node* loadedRoot) {
  begun_ = true;
  if (!loadedRoot) return;
  loadedRoot->UpdateActiveInHierarchy(loadedRoot->parent_ ? loadedRoot->parent_->activeInHierarchy_ : true);
  AwakenSubtree(loadedRoot);
}

void Scene::AwakenSubtree(Node* root) {
  // Awake and OnEnable in file order. The order is fixed before any callback
  // runs, because Awake may create nodes (those wake on their own).
  std::vector<Node*> stack{root};
  std::vector<Node*> order;
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    // Pushed in reverse so that the first child is popped first: children A and B give the order
    // root, A, A's children, B.
    for (int c = n->childCount() - 1; c >= 0; --c) stack.push_back(n->child(c));
  }
  // The raw pointers stay good because destroy requests wait for EndOfFrame. Activity is tested
  // again for each node, as an earlier Awake may have switched it off.
  for (Node* n : order) {
    if (!n->activeInHierarchy()) continue;
    for (size_t c = 0; c < n->components_.size(); ++c) ActivateComponent(n->components_[c].get());
  }
}

void Scene::NotifySystemsStarted() {
  for (auto* s : systemOrder_) s->OnSceneStarted();
}

namespace {
void ReportFailure(Component* c, const char* phase, const char* what) {
  Log::Error(std::string("<color=red>") + c->TypeName() + ":</color> " + phase + " on " + c->node().Path() +
             " failed" + (what ? std::string(": ") + what : std::string()));
}
}  // namespace

// An exception from a lifecycle callback is logged and ends here, so one failing component does
// not keep the others from waking, starting or being destroyed.
void Scene::Call(Component* c, void (Component::*fn)(), const char* phase) {
  try {
    (c->*fn)();
  } catch (const std::exception& e) {
    ReportFailure(c, phase, e.what());
  } catch (...) {
    ReportFailure(c, phase, nullptr);
  }
}

void Scene::OnComponentAttached(Component* c) {
  if (!begun_) return;
  if (c->node().activeInHierarchy()) ActivateComponent(c);
}

// Awake runs once and needs just an active node, so a disabled component on an active node still
// gets it. OnEnable also needs enabled_, tested after Awake because Awake may disable the
// component or request its destruction.
void Scene::ActivateComponent(Component* c) {
  if (c->destroyRequested_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Call(c, &Component::Awake, "Awake");
  }
  if (c->enabled_ && c->node().activeInHierarchy() && !c->onEnableCalled_ && !c->destroyRequested_) {
    // The flag and the list slots are set before OnEnable runs. If OnEnable disables its own
    // component, DeactivateComponent finds the slots to clear, and a nested activation cannot list
    // it twice.
    c->onEnableCalled_ = true;
    c->activeIndex_ = int(active_.size());
    active_.push_back(c);
    for (int p = 0; p < kPhaseCount; ++p) {
      if (!(c->phases_ & PhaseBit(Phase(p)))) continue;
      c->phaseIndex_[p] = int(phaseLists_[p].size());
      phaseLists_[p].push_back(c);
    }
    Call(c, &Component::OnEnable, "OnEnable");
    // Switching off and on before Start queues the component twice; RunPendingStarts skips the
    // second entry through started_.
    if (!c->started_) pendingStart_.push_back(c);
  }
}

// Does nothing unless OnEnable has run without an OnDisable since. Sequences and timers are not
// touched here, so a component that is merely disabled keeps them; callers that want them ended
// call StopSequencesOf first.
void Scene::DeactivateComponent(Component* c) {
  if (!c->onEnableCalled_) return;
  c->onEnableCalled_ = false;
  Unlist(c);
  Call(c, &Component::OnDisable, "OnDisable");
}

// Nulls the component's slots instead of erasing them, because a pass may be walking the list by
// index and the stored indices of the other components must stay right. activeDirty_ tells
// EndOfFrame to close the gaps.
void Scene::Unlist(Component* c) {
  if (c->activeIndex_ >= 0 && c->activeIndex_ < int(active_.size()) && active_[c->activeIndex_] == c)
    active_[c->activeIndex_] = nullptr;
  c->activeIndex_ = -1;
  for (int p = 0; p < kPhaseCount; ++p) {
    int& slot = c->phaseIndex_[p];
    if (slot >= 0 && slot < int(phaseLists_[p].size()) && phaseLists_[p][slot] == c) phaseLists_[p][slot] = nullptr;
    slot = -1;
  }
  activeDirty_ = true;
}

void Scene::OnComponentEnabledChanged(Component* c) {
  if (!begun_ || !c->node().activeInHierarchy()) return;
  if (c->enabled_)
    ActivateComponent(c);
  else
    DeactivateComponent(c);
}

// The affected nodes are gathered and their flags rewritten before the first callback, so
// callbacks see the subtree in its new state. Before Begin, just the flags change.
void Scene::OnActivationChanged(Node* node) {
  const bool parentActive = node->parent_ ? node->parent_->activeInHierarchy_ : true;
  if (!begun_) {
    node->UpdateActiveInHierarchy(parentActive);
    return;
  }
  if (activationDepth_ == activationScratch_.size()) activationScratch_.emplace_back();
  std::vector<Node*>& changed = activationScratch_[activationDepth_++];
  changed.clear();
  node->CollectActivationChange(parentActive, changed);
  node->UpdateActiveInHierarchy(parentActive);
  for (Node* n : changed) {
    // A callback earlier in this list may have flipped the node back.
    for (size_t c = 0; c < n->components_.size(); ++c) {
      Component* comp = n->components_[c].get();
      if (n->activeInHierarchy_) {
        ActivateComponent(comp);
      } else {
        // Called even for a component that is already disabled, where DeactivateComponent returns
        // early: an inactive node ends its components' sequences and timers.
        StopSequencesOf(comp);
        DeactivateComponent(comp);
      }
    }
  }
  changed.clear();
  --activationDepth_;
}

void Scene::RequestDestroy(Node* node) {
  if (node->destroyRequested_) return;
  node->destroyRequested_ = true;
  destroyNodes_.emplace_back(node);
}

void Scene::RequestDestroy(Component* c) {
  if (c->destroyRequested_) return;
  c->destroyRequested_ = true;
  destroyComponents_.emplace_back(c);
}

void Scene::DestroyComponentNow(Component* c) {
  StopSequencesOf(c);
  // Their frames go now, while the component their locals may point into
  // still exists, rather than at the next sequence pass.
  std::erase_if(sequences_, [&](SequenceEntry& e) {
    // A sequence that is executing is left alone, since destroying a coroutine that is not
    // suspended is undefined behaviour.
    if (e.owner != c || e.id == runningSequence_) return false;
    e.handle.destroy();
    return true;
  });
  DeactivateComponent(c);
  if (c->awoken_) Call(c, &Component::OnDestroy, "OnDestroy");
  std::erase(pendingStart_, c);
}

// Does the callbacks and bookkeeping. The memory goes when EndOfFrame erases the top node, which
// owns the nodes below it.
void Scene::DestroyNodeNow(Node* node) {
  // Children first, then this node's components, then unlink.
  for (int i = node->childCount() - 1; i >= 0; --i) DestroyNodeNow(node->child(i));
  for (size_t c = 0; c < node->components_.size(); ++c) DestroyComponentNow(node->components_[c].get());
}

void Scene::RunPendingStarts() {
  // Repeats until the queue is empty, so components enabled by a Start are started in the same
  // call. The swap keeps the batch fixed while callbacks push onto pendingStart_.
  while (!pendingStart_.empty()) {
    startBatch_.clear();
    startBatch_.swap(pendingStart_);
    for (Component* c : startBatch_) {
      if (c->started_ || c->destroyRequested_) continue;
      if (!c->isActiveAndEnabled()) continue;  // queued again when enabled
      c->started_ = true;
      Call(c, &Component::Start, "Start");
    }
  }
}

// Components that join during the pass wait for the next one; leavers are
// nulled in place, so the pass never calls them.
template <void (Component::*Fn)()>
void Scene::RunPhase(Phase phase, const char* name) {
  std::vector<Component*>& list = phaseLists_[int(phase)];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // Components are listed when enabled, before Start has run; started_ keeps a phase callback
    // from coming ahead of Start.
    if (!c || !c->started_) continue;
    try {
      (c->*Fn)();
    } catch (const std::exception& e) {
      ReportFailure(c, name, e.what());
    } catch (...) {
      ReportFailure(c, name, nullptr);
    }
  }
}

void Scene::FixedUpdate(float dt) {
  RunPhase<&Component::FixedUpdate>(Phase::FixedUpdate, "FixedUpdate");
  for (auto* s : systemOrder_) s->FixedStep(dt);
}

void Scene::Update() { RunPhase<&Component::Update>(Phase::Update, "Update"); }

void Scene::LateUpdate() { RunPhase<&Component::LateUpdate>(Phase::LateUpdate, "LateUpdate"); }

int Scene::componentsInPhase(Phase phase) const {
  const auto& list = phaseLists_[int(phase)];
  return int(list.size() - size_t(std::count(list.begin(), list.end(), nullptr)));
}

void Scene::SendApplicationPause(bool paused) {
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = active_[i]) c->OnApplicationPause(paused);
}

// --- sequences ---

SequenceHandle Scene::StartSequence(Component* owner, Sequence seq) {
  Sequence::Handle h = seq.Release();
  if (!h) return {};
  if (!owner->node().activeInHierarchy()) {
    // Like the engines we model: a sequence cannot start on an inactive node.
    Log::Warning(std::string("<color=orange>") + owner->TypeName() + ":</color> sequence not started on inactive " +
                 owner->node().Path());
    h.destroy();
    return {};
  }
  const uint64_t id = nextId_++;
  sequences_.push_back({id, owner, h});
  // Run at once up to the first wait.
  const uint64_t outer = runningSequence_;
  // A running sequence may start another, so the outer id and stop flag are saved here and put
  // back after the nested run.
  const bool outerStopped = runningStopped_;
  runningSequence_ = id;
  runningStopped_ = false;
  h.resume();
  const bool stopped = runningStopped_;
  runningSequence_ = outer;
  runningStopped_ = outerStopped;
  if (h.done() || stopped) {
    for (auto it = sequences_.begin(); it != sequences_.end(); ++it)
      if (it->id == id) {
        it->handle.destroy();
        sequences_.erase(it);
        break;
      }
    return {};
  }
  return {id};
}

void Scene::StopSequence(SequenceHandle hnd) {
  for (auto& e : sequences_)
    if (e.id == hnd.id) {
      // A sequence that stops itself is still executing, so a flag is left for the code that
      // resumed it to act on afterwards. Others are marked and freed by the next RunSequences
      // pass.
      if (e.id == runningSequence_)
        runningStopped_ = true;
      else
        e.stopRequested = true;
    }
}

void Scene::StopSequencesOf(const Component* owner) {
  for (auto& e : sequences_)
    if (e.owner == owner) {
      if (e.id == runningSequence_)
        runningStopped_ = true;
      else
        e.stopRequested = true;
    }
  for (auto& t : timers_)
    if (t.owner == owner) t.cancelled = true;
}

size_t Scene::runningSequenceCount() const {
  size_t n = 0;
  for (auto& e : sequences_)
    if (!e.stopRequested) ++n;
  return n;
}

TimerHandle Scene::AddTimer(Component* owner, std::function<void()> fn, float delay, float interval, bool repeat) {
  const uint64_t id = nextId_++;
  timers_.push_back({id, owner, std::move(fn), Time().time + delay, interval, repeat});
  return {id};
}

void Scene::CancelTimer(TimerHandle h) {
  for (auto& t : timers_)
    if (t.id == h.id) t.cancelled = true;
}

namespace {
bool Ready(const Sequence::promise_type& p, const Clock& clock) {
  // Holds a sequence back until the frame count has passed p.frame, whatever it waits for; a timed
  // wait must then also reach wakeAt on its own clock.
  if (clock.frameCount <= p.frame) return false;
  switch (p.waitKind) {
    case WaitKind::GameTime: return clock.time + kTimeEpsilon >= p.wakeAt;
    case WaitKind::RealTime: return clock.unscaledTime + kTimeEpsilon >= p.wakeAt;
    default: return true;
  }
}
}  // namespace

void Scene::RunSequences(const Clock& clock) {
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    if (sequences_[i].stopRequested) continue;
    Sequence::Handle root = sequences_[i].handle;
    // Only the innermost unfinished child is resumed. Once a child is done the walk stops at its
    // parent, which is then the one to go on.
    Sequence::Handle inner = root;
    while (inner.promise().child && !inner.promise().child.done()) inner = inner.promise().child;
    if (!Ready(inner.promise(), clock)) continue;
    runningSequence_ = sequences_[i].id;
    runningStopped_ = false;
    inner.resume();
    runningSequence_ = 0;
    // sequences_ may have grown during resume: index again.
    if (runningStopped_ || root.done()) sequences_[i].stopRequested = true;
  }
  runningStopped_ = false;
  // Frames are freed after the loop, not in it, so that indices stay valid during the pass.
  std::erase_if(sequences_, [](SequenceEntry& e) {
    if (!e.stopRequested) return false;
    e.handle.destroy();
    return true;
  });

  const size_t tn = timers_.size();
  for (size_t i = 0; i < tn; ++i) {
    // Several ticks can fall in one long frame; cap the catch-up.
    for (int guard = 0; guard < 16; ++guard) {
      TimerEntry& t = timers_[i];
      if (t.cancelled || clock.time + kTimeEpsilon < t.next) break;
      // next moves on by the interval, not from the current time, so a long frame loses no tick:
      // with next at 1.0, an interval of 0.25 and a clock of 1.6, the timer fires for 1.0, 1.25
      // and 1.5 and ends at 1.75. Ticks beyond the cap stay due for the next pass.
      if (t.repeat && t.interval > 0)
        t.next += t.interval;
      else
        t.cancelled = true;
      // Moved out, not copied (a copy of a large callable allocates), since
      // the callback may add timers and so move this entry.
      std::function<void()> fn = std::move(t.fn);
      fn();
      timers_[i].fn = std::move(fn);
      if (!timers_[i].repeat) break;
    }
  }
  std::erase_if(timers_, [](const TimerEntry& t) { return t.cancelled; });
}

void Scene::EndOfFrame() {
  // OnDisable and OnDestroy can request more destruction; it lands in the emptied queues and is
  // handled in the next round.
  while (!destroyComponents_.empty() || !destroyNodes_.empty()) {
    destroyComponentBatch_.clear();
    destroyComponentBatch_.swap(destroyComponents_);
    for (auto& r : destroyComponentBatch_) {
      Component* c = r.get();
      if (!c) continue;
      DestroyComponentNow(c);
      auto& list = c->node().components_;
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
          list.erase(it);
          break;
        }
    }
    destroyNodeBatch_.clear();
    destroyNodeBatch_.swap(destroyNodes_);
    for (auto& r : destroyNodeBatch_) {
      Node* node = r.get();
      if (!node) continue;
      DestroyNodeNow(node);
      auto& list = node->parent_ ? node->parent_->children_ : roots_;
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == node) {
          list.erase(it);
          break;
        }
    }
  }
  destroyComponentBatch_.clear();
  destroyNodeBatch_.clear();
  if (activeDirty_) {
    // std::erase keeps the order of those that stay, so activation order holds; the stored indices
    // are then renumbered to match.
    std::erase(active_, nullptr);
    for (size_t i = 0; i < active_.size(); ++i) active_[i]->activeIndex_ = int(i);
    for (int p = 0; p < kPhaseCount; ++p) {
      std::erase(phaseLists_[p], nullptr);
      for (size_t i = 0; i < phaseLists_[p].size(); ++i) phaseLists_[p][i]->phaseIndex_[p] = int(i);
    }
    activeDirty_ = false;
  }
}

}  // namespace engine
