/*
 * Implements tree edits, path lookup, activation, transforms and message delivery for scene nodes.
 * Transform writes stamp the node from one shared counter, and world values are rebuilt from the
 * local ones when the newest stamp on the parent chain differs from the cached one. World setters
 * convert into the parent's space and go through the local setters, so they stamp too. Changes of
 * parent, activation and components are reported to the scene.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Shared by all nodes, so each write gets a number higher than any before it. With separate
// counters per node, a write to a rarely moved ancestor could leave the chain's maximum unchanged
// and the cache stale.
uint64_t transformCounter = 0;
}

Node::Node(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

Node::~Node() = default;

Node* Node::child(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[index].get();
}

int Node::siblingIndex() const {
  if (!parent_) {
    for (int i = 0; i < scene_->rootCount(); ++i)
      if (scene_->root(i) == this) return i;
    return -1;
  }
  for (int i = 0; i < int(parent_->children_.size()); ++i)
    if (parent_->children_[i].get() == this) return i;
  return -1;
}

Node* Node::CreateChild(std::string name) { return scene_->CreateNode(std::move(name), this); }

void Node::SetParent(Node* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // IsDescendantOf counts the node itself, so this refuses both a cycle and parenting a node to
  // itself.
  if (newParent && newParent->IsDescendantOf(this)) return;
  // Read the world pose while parent_ still names the old parent; afterwards the same calls would
  // answer for the new one.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  std::unique_ptr<Node> self;
  auto& fromList = parent_ ? parent_->children_ : scene_->roots_;
  for (auto it = fromList.begin(); it != fromList.end(); ++it) {
    if (it->get() == this) {
      // Take ownership out of the list before erasing the slot, or the erase would delete this
      // node.
      self = std::move(*it);
      fromList.erase(it);
      break;
    }
  }
  parent_ = newParent;
  (newParent ? newParent->children_ : scene_->roots_).push_back(std::move(self));
  if (keepWorld) {
    // Both setters work through the new parent, so parent_ must already be switched. Local scale
    // is not adjusted, so the world scale follows the new parent.
    SetPosition(worldPos);
    SetRotation(worldRot);
  } else {
    // The local values stay the same but the world pose may not. A fresh stamp outdates the cached
    // world transforms of this node and its subtree.
    MarkTransformChanged();
  }
  scene_->OnActivationChanged(this);
}

Node* Node::FindChild(std::string_view name) const {
  for (auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// Consumes one segment per turn: from node a, "../b/#2" goes to a's parent, then its child b, then
// b's child at index 2. Empty segments are skipped, so a leading slash does not restart at the
// root, and an empty path returns this node. Stepping above a root gives null.
Node* Node::Find(std::string_view path) {
  Node* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      at = at->parent_;
      continue;
    }
    if (seg[0] == '#') {
      int index = -1;
      auto [p, ec] = std::from_chars(seg.data() + 1, seg.data() + seg.size(), index);
      // The digits must fill the segment: "#2x" and a bare "#" fail the whole lookup instead of
      // matching a name.
      if (ec != std::errc() || p != seg.data() + seg.size()) return nullptr;
      at = at->child(index);
    } else {
      at = at->FindChild(seg);
    }
  }
  return at;
}

std::string Node::Path() const {
  std::string p = parent_ ? parent_->Path() : std::string();
  return p + "/" + name_;
}

bool Node::IsDescendantOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::Destroy() { scene_->RequestDestroy(this); }

void Node::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  scene_->OnActivationChanged(this);
}

void Node::UpdateActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (auto& c : children_) c->UpdateActiveInHierarchy(activeInHierarchy_);
}

// Lists the nodes whose effective state would flip, parents before children, without changing
// anything. It compares with the stored flags, so it has to run before UpdateActiveInHierarchy
// overwrites them.
void Node::CollectActivationChange(bool parentActive, std::vector<Node*>& changed) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) changed.push_back(this);
  for (auto& c : children_) c->CollectActivationChange(now, changed);
}

// --- transform ---

void Node::MarkTransformChanged() { localVersion_ = ++transformCounter; }

uint64_t Node::transformVersion() const {
  uint64_t v = 0;
  // Taking the newest stamp on the chain lets a moved ancestor outdate its descendants without
  // visiting them.
  for (const Node* n = this; n; n = n->parent_) v = std::max(v, n->localVersion_);
  return v;
}

void Node::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkTransformChanged();
}
void Node::SetLocalRotation(const Quat& q) {
  // Keeps the stored rotation at unit length, so rounding does not build up over repeated writes.
  localRotation_ = glm::normalize(q);
  MarkTransformChanged();
}
void Node::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkTransformChanged();
}

const Node::WorldTransform& Node::World() const {
  const uint64_t version = transformVersion();
  // The cached version starts at the largest 64-bit value, so the first call computes even for a
  // node whose chain was never written and has version 0.
  if (world_.version == version) return world_;
  const Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1), localScale_);
  if (parent_) {
    const WorldTransform& up = parent_->World();
    world_.matrix = up.matrix * local;
    world_.rotation = up.rotation * localRotation_;
    // Scales multiply per axis with rotation ignored: 2 on the parent's x and 3 here give 6, even
    // if this node is turned.
    world_.scale = up.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  world_.version = version;
  return world_;
}

Mat4 Node::localToWorld() const { return World().matrix; }

Mat4 Node::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Node::position() const {
  // Needs just the parent's matrix, since a node's own rotation and scale do not move its origin.
  return parent_ ? Vec3(parent_->World().matrix * Vec4(localPosition_, 1)) : localPosition_;
}

Quat Node::rotation() const { return World().rotation; }

Vec3 Node::lossyScale() const { return World().scale; }

Vec3 Node::TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }

Vec3 Node::InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }

void Node::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Node::SetRotation(const Quat& q) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Node::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

// --- components ---

Component* Node::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set the owner before the scene is told, so the component already knows its node during that
  // call.
  raw->node_ = this;
  components_.push_back(std::move(c));
  scene_->OnComponentAttached(raw);
  return raw;
}

Component* Node::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (typeName == c->TypeName()) return c.get();
  return nullptr;
}

bool Node::SendMessage(std::string_view message, const MessageArg& arg) {
  if (!activeInHierarchy_) return false;
  bool any = false;
  // Index loop: a handler may add components.
  for (size_t i = 0; i < components_.size(); ++i)
    any |= components_[i]->ReceiveMessage(message, arg);
  return any;
}

bool Node::SendMessageUpwards(std::string_view message, const MessageArg& arg) {
  bool any = false;
  // The walk goes on past inactive nodes, which return false themselves, so an active ancestor
  // still hears a message sent from an inactive child.
  for (Node* n = this; n; n = n->parent_) any |= n->SendMessage(message, arg);
  return any;
}

bool Node::BroadcastMessage(std::string_view message, const MessageArg& arg) {
  if (!activeInHierarchy_) return false;
  bool any = SendMessage(message, arg);
  for (size_t i = 0; i < children_.size(); ++i) any |= children_[i]->BroadcastMessage(message, arg);
  return any;
}

}  // namespace engine
