#pragma once
// Loaded animation content by content path, shared by every animator and
// model: glTF models ("models/Soldier.gltf"), JSON clip files
// ("anim/Pistol.clips.json") and controllers ("anim/Soldier.controller.json").
// A file that is missing or broken is logged once, naming the file and what
// was wrong, and yields an empty asset, so the caller carries on (a model
// without meshes, an animator without clips).
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ModelAsset.h"

namespace engine {

class AnimationLibrary {
 public:
  // The library of the running engine's content folder (or of the folder set
  // by SetContentDir when no engine runs: tests, tools).
  static AnimationLibrary& Get();
  static void SetContentDir(const std::filesystem::path& dir);

  const ModelAsset& Model(const std::string& path);
  const std::vector<AnimationClip>& Clips(const std::string& path);
  // Null when the file is missing or broken (logged).
  const AnimatorController* Controller(const std::string& path);

  std::filesystem::path Resolve(const std::string& path) const;

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string, std::unique_ptr<ModelAsset>> models_;
  std::unordered_map<std::string, std::unique_ptr<std::vector<AnimationClip>>> clips_;
  std::unordered_map<std::string, std::unique_ptr<AnimatorController>> controllers_;
};

}  // namespace engine
