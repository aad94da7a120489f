#pragma once
// The player's step sounds. Sits on the camera rig with one 2D voice and
// does not time the steps itself: the head bob sends "FootstepSfx" at each
// footfall. Each step takes a random clip of the set that matches what the
// player is on: the ground's material tag (written by the walker's slope
// test), the dominant texture of a terrain underfoot, or the prone, ladder
// and water sets; the walker takes its landing clips from here.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
class Terrain;
}  // namespace engine
class FPSRigidBodyWalker;
class FPSPlayer;
class InputControl;

class Footsteps : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Footsteps)
 public:
  engine::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  engine::Ref<FPSPlayer> FPSPlayerComponent;
  engine::Ref<InputControl> InputComponent;
  engine::Ref<engine::Node> playerObj;  // found at start from the main camera

  std::string materialType;  // tag of the ground underfoot, written by the walker
  float volumeAmt = 1;
  std::string footStepClip;  // the clip chosen last; empty: none yet
  int terrainIndex = 0;
  bool onTerrain = false;    // written by the walker

  // Terrain texture numbers that sound like each ground. Every first number
  // starts at 0, so a scene that sets none makes texture 0 dirt (dirt is
  // looked at first).
  int dirtTerrainIndex1 = 0, dirtTerrainIndex2 = -1, dirtTerrainIndex3 = -1;
  int stoneTerrainIndex1 = 0, stoneTerrainIndex2 = -1, stoneTerrainIndex3 = -1;
  int grassTerrainIndex1 = 0, grassTerrainIndex2 = -1, grassTerrainIndex3 = -1;
  int gravelTerrainIndex1 = 0, gravelTerrainIndex2 = -1, gravelTerrainIndex3 = -1;
  int sandTerrainIndex1 = 0, sandTerrainIndex2 = -1, sandTerrainIndex3 = -1;

  // Clip sets (resource names) and their volumes.
  float dirtStepVol = 1, stoneStepVol = 1, grassStepVol = 1, gravelStepVol = 1, sandStepVol = 1;
  std::vector<std::string> dirtSteps, stoneSteps, grassSteps, gravelSteps, sandSteps;
  float defaultStepVol = 1, woodStepVol = 1, metalStepVol = 1;
  std::vector<std::string> defaultSteps, woodSteps, metalSteps;
  float waterSoundVol = 1, climbSoundVol = 1, proneStepVol = 1;
  std::vector<std::string> waterSounds, climbSounds, proneSteps;
  // Landings, chosen and played by the walker.
  std::string dirtLand, metalLand, woodLand, waterLand, stoneLand;
  float foliageRustleVol = 1;  // read by foliage volumes
  std::vector<std::string> foliageRustles;

  engine::Ref<engine::AudioSource> aSource;
  engine::Ref<engine::Terrain> terrain;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;

  // Plays one step now; called by name at each footfall.
  void FootstepSfx();
  // The terrain texture with the largest weight at the point (lower index
  // on a tie, 0 without weights).
  int GetTerrainTextureIndex(const engine::Vec3& worldPos) const;
  std::vector<float> GetTexturesAtPoint(const engine::Vec3& worldPos) const;

  // What the last step played, for the console: its set and clip.
  const std::string& lastSet() const { return lastSet_; }
  const std::string& lastClip() const { return lastClip_; }
  int stepsPlayed() const { return stepsPlayed_; }

 private:
  struct StepSet {
    const char* name;
    const std::vector<std::string>* clips;
    float volume;
  };
  StepSet SetForTag() const;
  StepSet SetForTerrain(int index) const;
  StepSet LandSet();
  void Play(const std::string& setName, const std::string& clip, float volume);
  static const std::string& Pick(const std::vector<std::string>& clips);

  std::string lastSet_ = "none";
  std::string lastClip_ = "none";
  int stepsPlayed_ = 0;
};
