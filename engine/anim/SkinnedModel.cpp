/*
 * Builds a tree of scene nodes from a model's joint list and turns their transforms back into
 * skinning matrices on demand. Awake looks up the asset, then makes or adopts the bones, then adds
 * renderers if wanted. bones_, boneMatrices_ and palette_ share the index of asset().joints, and
 * both the building and the palette loop need a joint's parent to come earlier in that list. The
 * pose lives only in the nodes, so whatever moves a bone node shows up in the next SkinPalette
 * call.
 */
#include "engine/anim/SkinnedModel.h"

#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/AnimationLibrary.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(SkinnedModel);

namespace {

const ModelAsset& EmptyAsset() {
  static const ModelAsset empty;
  return empty;
}

// Walks depth first and leaves out root itself. emplace keeps the first node found under a name,
// so later nodes with the same name do not enter the map.
void CollectByName(Node& root, std::unordered_map<std::string, Node*>& out) {
  for (int i = 0; i < root.childCount(); ++i) {
    Node* c = root.child(i);
    out.emplace(c->name(), c);
    CollectByName(*c, out);
  }
}

// Writes one string field of a component by name (the renderer's `mesh`),
// so this module need not know the renderer's class.
struct SetString : FieldVisitor {
  const char* name;
  const std::string& value;
  SetString(const char* n, const std::string& v) : name(n), value(v) {}
  void Visit(const char* field, FieldRef ref) override {
    if (std::string_view(field) == name)
      if (auto s = std::get_if<std::string*>(&ref)) **s = value;
  }
};

bool HasComponentBelow(const Node& n, std::string_view type) {
  if (n.GetComponentByTypeName(type)) return true;
  for (int i = 0; i < n.childCount(); ++i)
    if (HasComponentBelow(*n.child(i), type)) return true;
  return false;
}

}  // namespace

void SkinnedModel::Reflect(FieldVisitor& v) {
  v.Field("model", model);
  v.Field("createRenderers", createRenderers);
}

const ModelAsset& SkinnedModel::asset() const { return asset_ ? *asset_ : EmptyAsset(); }

void SkinnedModel::Awake() {
  if (model.empty()) {
    Log::Error("<color=red>SkinnedModel:</color> " + node().Path() + " names no model file");
    return;
  }
  asset_ = &AnimationLibrary::Get().Model(model);
  BuildSkeleton();
  if (createRenderers) CreateRenderers();
}

void SkinnedModel::BuildSkeleton() {
  const ModelAsset& a = asset();
  if (a.joints.empty()) return;
  Node* holder = node().FindChild("Skeleton");
  if (!holder) holder = node().CreateChild("Skeleton");
  std::unordered_map<std::string, Node*> existing;
  CollectByName(*holder, existing);
  bones_.clear();
  for (const Joint& j : a.joints) {
    // bones_ holds only the joints handled so far, so a parent's index must be lower than its
    // child's. A negative parent marks a root joint, which goes straight under the holder.
    Node* parent = j.parent >= 0 ? bones_[size_t(j.parent)].get() : holder;
    Node* bone = nullptr;
    if (auto it = existing.find(j.name); it != existing.end()) {
      bone = it->second;
      // Each content node serves one joint at most; a second joint of the same name gets a new
      // node. What is left in the map after the loop are nodes that matched no joint.
      existing.erase(it);
      // The local transform is overwritten just below, so whatever the move leaves in it does not
      // matter.
      if (bone->parent() != parent) bone->SetParent(parent, false);
    } else {
      bone = parent->CreateChild(j.name);
    }
    bone->SetLocalPosition(j.position);
    bone->SetLocalRotation(j.rotation);
    bone->SetLocalScale(j.scale);
    bones_.push_back(Ref<Node>(bone));
  }
  // Content's nodes that name no joint stay where content put them: under a
  // bone they follow it; straight under "Skeleton" they would not follow
  // the pose at all, so say so.
  for (auto& [name, n] : existing)
    if (n->parent() == holder)
      Log::Warning("<color=red>SkinnedModel:</color> " + n->Path() + " is no joint of " + model +
                   "; it does not follow the pose");
  boneMatrices_.resize(bones_.size());
  palette_.resize(bones_.size());
}

void SkinnedModel::CreateRenderers() {
  const ModelAsset& a = asset();
  // One renderer on this node or anywhere below it is enough to suppress the generated ones, even
  // if the file has more parts than content draws.
  if (a.parts.empty() || HasComponentBelow(node(), "SkinnedMeshRenderer")) return;
  Node* holder = node().FindChild("Meshes");
  if (!holder) holder = node().CreateChild("Meshes");
  for (const SkinnedMeshPart& part : a.parts) {
    auto renderer = ComponentRegistry::Create("SkinnedMeshRenderer");
    if (!renderer) return;  // a build without the renderer (tools)
    // The mesh name is written before AddComponent, so the renderer already has it when it joins
    // its node.
    SetString set("mesh", part.name);
    renderer->Reflect(set);
    holder->CreateChild(part.name)->AddComponent(std::move(renderer));
  }
}

Node* SkinnedModel::Bone(const std::string& name) const {
  const int j = asset().FindJoint(name);
  return bone(j);
}

void SkinnedModel::ResetPose() {
  const ModelAsset& a = asset();
  // Before Awake bones_ is empty and this does nothing. A bone whose node was destroyed is
  // skipped.
  for (size_t i = 0; i < bones_.size() && i < a.joints.size(); ++i)
    if (Node* b = bones_[i].get()) {
      b->SetLocalPosition(a.joints[i].position);
      b->SetLocalRotation(a.joints[i].rotation);
      b->SetLocalScale(a.joints[i].scale);
    }
}

// Returns the highest transform version among this node and its living bones: 12 here with bones
// at 9 and 15 gives 15. SkinPalette sees a move only through a change in this maximum.
uint64_t SkinnedModel::PoseVersion() const {
  uint64_t v = node().transformVersion();
  for (const auto& b : bones_)
    if (const Node* n = b.get()) v = std::max(v, n->transformVersion());
  return v;
}

const std::vector<Mat4>& SkinnedModel::SkinPalette() {
  const ModelAsset& a = asset();
  if (bones_.empty()) {
    palette_.assign(1, Mat4(1));  // an unskinned model draws as it was modelled
    return palette_;
  }
  const uint64_t v = PoseVersion();
  // paletteVersion_ starts with all bits set, so the first call computes. The returned reference
  // is to the member itself, whose contents a later call may rewrite.
  if (v == paletteVersion_) return palette_;
  paletteVersion_ = v;
  const Mat4 toModel = node().worldToLocal();
  for (size_t i = 0; i < bones_.size(); ++i) {
    const Joint& j = a.joints[i];
    const Node* b = bones_[i].get();
    Mat4 local;
    if (b) {
      // Scale applies first, then rotation, then translation, read from the node so that animation
      // and code that moves bones by hand both count.
      local = glm::translate(Mat4(1), b->localPosition()) * glm::mat4_cast(b->localRotation()) *
              glm::scale(Mat4(1), b->localScale());
    } else {
      // The bone's node is gone, so the joint falls back to its bind transform; joints below it
      // still need a parent matrix.
      local = glm::translate(Mat4(1), j.position) * glm::mat4_cast(j.rotation) * glm::scale(Mat4(1), j.scale);
    }
    if (j.parent >= 0) {
      // The parent's entry was already refreshed in this pass, because parents precede children.
      boneMatrices_[i] = boneMatrices_[size_t(j.parent)] * local;
    } else {
      const Node* holder = b && b->parent() ? b->parent() : nullptr;
      // toModel cancels this node's own world transform, leaving the holder's placement relative
      // to it, so an offset on "Skeleton" still moves the mesh. Without a living root bone that
      // placement is taken as identity.
      boneMatrices_[i] = (holder ? toModel * holder->localToWorld() : Mat4(1)) * local;
    }
    // The inverse bind matrix takes a vertex into the joint's own space first; the bone matrix
    // then carries it out to the current pose.
    palette_[i] = boneMatrices_[i] * j.inverseBind;
  }
  return palette_;
}

}  // namespace engine
