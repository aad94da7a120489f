/*
 * Turns content paths into loaded models, clip lists and controllers and keeps them until the
 * process ends. Get picks a library by root folder, Resolve maps a path under that root, and the
 * three loaders look in a map before touching the disk. A failed load is stored too, so asking
 * again for the same path gives the cached result without another read or log line. Animator holds
 * raw pointers into these assets, so entries must not be erased or reloaded while animators are
 * bound.
 */
#include "engine/anim/AnimationLibrary.h"

#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

std::filesystem::path& ExplicitDir() {
  static std::filesystem::path dir;
  return dir;
}

bool ReadText(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

void AnimationLibrary::SetContentDir(const std::filesystem::path& dir) { ExplicitDir() = dir; }

AnimationLibrary& AnimationLibrary::Get() {
  // One library per content folder: a test that swaps folders gets fresh
  // assets instead of another folder's.
  static std::unordered_map<std::string, std::unique_ptr<AnimationLibrary>> libraries;
  // A running engine's non-empty content folder wins over the explicit one.
  std::filesystem::path root = ExplicitDir();
  if (Engine* e = Engine::Current(); e && !e->contentDir().empty()) root = e->contentDir();
  auto& lib = libraries[root.string()];
  if (!lib) {
    lib = std::make_unique<AnimationLibrary>();
    lib->root_ = root;
  }
  return *lib;
}

std::filesystem::path AnimationLibrary::Resolve(const std::string& path) const {
  std::filesystem::path p(path);
  return p.is_absolute() ? p : root_ / p;
}

const ModelAsset& AnimationLibrary::Model(const std::string& path) {
  // The map stores pointers, so a rehash leaves references handed out earlier valid.
  auto& slot = models_[path];
  if (!slot) {
    slot = std::make_unique<ModelAsset>();
    std::string error;
    const std::filesystem::path file = Resolve(path);
    if (!LoadGltfModel(file.string(), *slot, &error))
      Log::Error("<color=red>Model:</color> " + error + "; drawn without meshes and clips");
    slot->path = path;
  }
  return *slot;
}

const std::vector<AnimationClip>& AnimationLibrary::Clips(const std::string& path) {
  auto& slot = clips_[path];
  if (!slot) {
    slot = std::make_unique<std::vector<AnimationClip>>();
    const std::filesystem::path file = Resolve(path);
    std::string text, error;
    if (!ReadText(file, text)) Log::Error("<color=red>Animation:</color> " + file.string() + ": cannot be read");
    else if (!ParseClipsJson(text, file.string(), *slot, &error)) {
      Log::Error("<color=red>Animation:</color> " + error);
      // Entries parsed before the error are dropped, so callers see an empty list, not a partial
      // one.
      slot->clear();
    }
  }
  return *slot;
}

const AnimatorController* AnimationLibrary::Controller(const std::string& path) {
  auto it = controllers_.find(path);
  // A stored null counts as found, which is why this tests the iterator and not the pointer.
  if (it != controllers_.end()) return it->second.get();
  auto c = std::make_unique<AnimatorController>();
  const std::filesystem::path file = Resolve(path);
  std::string text, error;
  if (!ReadText(file, text)) {
    Log::Error("<color=red>Animator:</color> " + file.string() + ": cannot be read");
    c.reset();
  } else if (!ParseAnimatorController(text, file.string(), *c, &error)) {
    Log::Error("<color=red>Animator:</color> " + error);
    c.reset();
  }
  return (controllers_[path] = std::move(c)).get();
}

}  // namespace engine
