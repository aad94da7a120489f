#pragma once
// A glTF model on a node. At Awake the model's skeleton becomes nodes under
// the child "Skeleton" (made when absent): one node per joint, named as in
// the file ("Hips", "Chest", "Head", "UpperArm.L"...), so colliders and
// other nodes can hang under a bone and follow the pose. Nodes that content
// already placed under "Skeleton" with a joint's name are kept (with their
// components and children) and moved to the joint's place in the hierarchy.
//
// The meshes are drawn by SkinnedMeshRenderer components below this node
// (the child "Meshes" holds them); when content gives none, one is made per
// mesh of the file. A broken or missing file is logged once: the model then
// has no joints and draws nothing, and content's own nodes stay as they are.
#include <string>
#include <vector>

#include "engine/anim/ModelAsset.h"
#include "engine/core/Component.h"

namespace engine {

class SkinnedModel : public Component {
  LONGSHOT_COMPONENT_TYPE(SkinnedModel)
 public:
  std::string model;  // content path, "models/Soldier.gltf"
  bool createRenderers = true;

  void Reflect(FieldVisitor& v) override;
  void Awake() override;

  const ModelAsset& asset() const;
  // The joint's node, or null (unknown name, or the node was destroyed).
  Node* Bone(const std::string& name) const;
  Node* bone(int joint) const { return joint >= 0 && joint < int(bones_.size()) ? bones_[size_t(joint)].get() : nullptr; }
  int boneCount() const { return int(bones_.size()); }

  // Joint matrices of the current pose in this node's space (times the
  // inverse bind matrices), for the GPU skinning. Computed at most once per
  // pose: cached until a bone or this node moves.
  const std::vector<Mat4>& SkinPalette();

  // Puts every bone back in the bind pose.
  void ResetPose();

 private:
  void BuildSkeleton();
  void CreateRenderers();
  uint64_t PoseVersion() const;

  const ModelAsset* asset_ = nullptr;
  std::vector<Ref<Node>> bones_;
  std::vector<Mat4> boneMatrices_, palette_;
  uint64_t paletteVersion_ = ~0ull;
};

}  // namespace engine
