#pragma once
// What the bot can see and hear, and nothing more. Sight: a soldier counts
// as seen only when a part of it lies inside the camera's view and a ray
// from the camera reaches that part before anything else; a soldier lying
// on the ground is a corpse. Hearing: sounds playing on soldiers within
// their sources' reach (gunfire carries far, footsteps a few metres), with
// where they come from. The soldiers are only listed so that the bot knows
// where to cast its rays; their state is never read.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Camera;
class Node;
class Scene;
}  // namespace engine

struct SeenEnemy {
  engine::Node* body = nullptr;  // the soldier's root
  engine::Vec3 head{0};          // visible head point, when headVisible
  engine::Vec3 chest{0};         // visible body point (the chest, else the hips)
  bool headVisible = false;
  float distance = 0;            // from the camera to the body point
};

struct HeardSound {
  engine::Node* source = nullptr;  // the soldier it came from
  engine::Vec3 position{0};
  float distance = 0;
};

class BotSenses {
 public:
  static constexpr float kSightRange = 160;  // the haze hides farther figures

  // Lists the scene's soldiers (those of every level; the inactive ones
  // are skipped at each look).
  void Attach(engine::Scene& scene, engine::Node* self);
  void Look(const engine::Camera& camera);
  void Listen(const engine::Vec3& ear);

  const std::vector<SeenEnemy>& seen() const { return seen_; }
  const std::vector<HeardSound>& heard() const { return heard_; }
  // Nearest seen enemy, or null.
  const SeenEnemy* Nearest() const;

 private:
  // Held as checked references: a level's content may remove a body.
  struct Candidate {
    engine::Ref<engine::Node> body, head, chest, hips;
  };
  bool Visible(const engine::Camera& camera, const engine::Vec3& eye, engine::Node* body, engine::Node* part,
               float* distance) const;
  int ActiveCount() const;
  void RefreshSources();

  engine::Node* self_ = nullptr;
  std::vector<Candidate> candidates_;
  std::vector<engine::Ref<engine::AudioSource>> sources_;
  int activeCountAtRefresh_ = -1;
  std::vector<SeenEnemy> seen_;
  std::vector<HeardSound> heard_;
};
