#pragma once
// A node of the scene graph: name, tag, physics layer, active flag, parent,
// ordered children, a local transform and components. The scene owns nodes;
// a node owns its children and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Message.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class Scene;

class Node : public Object {
 public:
  Node(Scene& scene, std::string name);
  ~Node() override;

  Scene& scene() const { return *scene_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::string tag;
  int layer = 0;

  // --- activation ---
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- hierarchy ---
  Node* parent() const { return parent_; }
  int childCount() const { return int(children_.size()); }
  Node* child(int index) const;
  int siblingIndex() const;
  // Creates a child at the end of the child list.
  Node* CreateChild(std::string name);
  // Moves this node under another parent (nullptr: a scene root), keeping its
  // world pose when keepWorld is set.
  void SetParent(Node* newParent, bool keepWorld = true);
  Node* FindChild(std::string_view name) const;
  // Relative path: "a/b/#2" (names, or #N for child N); "." and ".." work.
  Node* Find(std::string_view path);
  std::string Path() const;  // "/Root/Child/Grandchild"
  bool IsDescendantOf(const Node* ancestor) const;
  // Destroys this node and its subtree at the end of the frame.
  void Destroy();
  bool destroyRequested() const { return destroyRequested_; }

  // --- transform ---
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return ToEulerDegrees(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(EulerDegrees(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& e) { SetRotation(EulerDegrees(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 forward() const { return Forward(rotation()); }
  Vec3 right() const { return Right(rotation()); }
  Vec3 up() const { return Up(rotation()); }
  // Bumped on every transform write to this node or an ancestor, so systems
  // that mirror transforms (physics, audio) can tell a teleport.
  uint64_t transformVersion() const;

  // --- components ---
  template <class T>
  T* AddComponent() {
    auto c = MakeComponent<T>();
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponentByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // --- messages ---
  // Calls the named handler of every component on this node that has one.
  // Returns whether any did.
  bool SendMessage(std::string_view message, const MessageArg& arg = {});
  // The same on this node, then on each ancestor.
  bool SendMessageUpwards(std::string_view message, const MessageArg& arg = {});
  // The same on this node and its whole active subtree.
  bool BroadcastMessage(std::string_view message, const MessageArg& arg = {});

 private:
  friend class Scene;
  Component* Attach(std::unique_ptr<Component> c);
  void MarkTransformChanged();
  void UpdateActiveInHierarchy(bool parentActive);
  void CollectActivationChange(bool parentActive, std::vector<Node*>& changed);

  Scene* scene_;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when attached to the scene
  bool destroyRequested_ = false;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  uint64_t localVersion_ = 0;
  // The world transform, worked out when asked and kept until this node or
  // an ancestor moves (transformVersion() tells): the bones deep in a
  // soldier's skeleton are asked for by physics, animation and drawing
  // every frame, and walking the chain of parents each time was most of
  // the frame. The same arithmetic as without it, so results are unchanged.
  struct WorldTransform {
    uint64_t version = ~uint64_t(0);
    Mat4 matrix{1};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
  };
  const WorldTransform& World() const;
  mutable WorldTransform world_;
};

}  // namespace engine
