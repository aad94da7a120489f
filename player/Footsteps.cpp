/*
 * Turns footstep messages into sounds that match how the player moves and what is underfoot. Start
 * gathers the player's components, an audio source and the active terrain; each message then runs
 * FootstepSfx, which reads the walker's stance flags and picks a random clip from a fitting set.
 * On solid ground the set comes from a material tag or, on terrain, from the strongest texture at
 * this node's position. The last ground clip and its volume stay in fields, so a step that finds
 * no clips can repeat them.
 */
#include "player/Footsteps.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Terrain.h"
#include "player/ClimbVolumeSupport.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/PlayerSupport.h"

LONGSHOT_COMPONENT(Footsteps);

// The terrain reference, last set, last clip and step count are left out, being runtime state. The
// five Land clips are listed although no step plays them; the walker has landing fields of the
// same names.
void Footsteps::Reflect(engine::FieldVisitor& v) {
  v.Field("FPSWalkerComponent", FPSWalkerComponent);
  v.Field("FPSPlayerComponent", FPSPlayerComponent);
  v.Field("InputComponent", InputComponent);
  v.Field("playerObj", playerObj);
  v.Field("materialType", materialType);
  v.Field("volumeAmt", volumeAmt);
  v.Field("footStepClip", footStepClip);
  v.Field("terrainIndex", terrainIndex);
  v.Field("onTerrain", onTerrain);
  v.Field("dirtTerrainIndex1", dirtTerrainIndex1);
  v.Field("dirtTerrainIndex2", dirtTerrainIndex2);
  v.Field("dirtTerrainIndex3", dirtTerrainIndex3);
  v.Field("stoneTerrainIndex1", stoneTerrainIndex1);
  v.Field("stoneTerrainIndex2", stoneTerrainIndex2);
  v.Field("stoneTerrainIndex3", stoneTerrainIndex3);
  v.Field("grassTerrainIndex1", grassTerrainIndex1);
  v.Field("grassTerrainIndex2", grassTerrainIndex2);
  v.Field("grassTerrainIndex3", grassTerrainIndex3);
  v.Field("gravelTerrainIndex1", gravelTerrainIndex1);
  v.Field("gravelTerrainIndex2", gravelTerrainIndex2);
  v.Field("gravelTerrainIndex3", gravelTerrainIndex3);
  v.Field("sandTerrainIndex1", sandTerrainIndex1);
  v.Field("sandTerrainIndex2", sandTerrainIndex2);
  v.Field("sandTerrainIndex3", sandTerrainIndex3);
  v.Field("dirtStepVol", dirtStepVol);
  v.Field("dirtSteps", dirtSteps);
  v.Field("stoneStepVol", stoneStepVol);
  v.Field("stoneSteps", stoneSteps);
  v.Field("grassStepVol", grassStepVol);
  v.Field("grassSteps", grassSteps);
  v.Field("gravelStepVol", gravelStepVol);
  v.Field("gravelSteps", gravelSteps);
  v.Field("sandStepVol", sandStepVol);
  v.Field("sandSteps", sandSteps);
  v.Field("defaultStepVol", defaultStepVol);
  v.Field("defaultSteps", defaultSteps);
  v.Field("woodStepVol", woodStepVol);
  v.Field("woodSteps", woodSteps);
  v.Field("metalStepVol", metalStepVol);
  v.Field("metalSteps", metalSteps);
  v.Field("waterSoundVol", waterSoundVol);
  v.Field("waterSounds", waterSounds);
  v.Field("climbSoundVol", climbSoundVol);
  v.Field("climbSounds", climbSounds);
  v.Field("proneStepVol", proneStepVol);
  v.Field("proneSteps", proneSteps);
  v.Field("dirtLand", dirtLand);
  v.Field("metalLand", metalLand);
  v.Field("woodLand", woodLand);
  v.Field("waterLand", waterLand);
  v.Field("stoneLand", stoneLand);
  v.Field("foliageRustleVol", foliageRustleVol);
  v.Field("foliageRustles", foliageRustles);
  v.Field("aSource", aSource);
}

// The message argument is ignored. A message that arrives before the walker, player and input
// references are filled is dropped by the null check in FootstepSfx.
void Footsteps::Awake() {
  OnMessage("FootstepSfx", [this](const engine::MessageArg&) { FootstepSfx(); });
}

void Footsteps::Start() {
  // References that are already set win; the search only fills gaps.
  if (!playerObj) playerObj = climbvolume::FindPlayer(scene());
  if (engine::Node* p = playerObj.get()) {
    if (!FPSWalkerComponent) FPSWalkerComponent = p->GetComponent<FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = p->GetComponent<FPSPlayer>();
    if (!InputComponent) InputComponent = p->GetComponent<InputControl>();
  }
  if (!aSource) {
    auto* source = node().AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = 0;
    aSource = source;
  }
  // Looked up once, so a terrain that becomes active later is not noticed.
  terrain = engine::Terrain::Active(scene());
}

// The list must not be empty, since there would be no element to return; callers test that first.
const std::string& Footsteps::Pick(const std::vector<std::string>& clips) {
  return clips[size_t(engine::WorldRandom().Range(0, int(clips.size())))];
}

void Footsteps::FootstepSfx() {
  const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
  const FPSPlayer* p = FPSPlayerComponent.get();
  const InputControl* in = InputComponent.get();
  if (!w || !p || !in) return;
  // Silent at 1 hit point or less, and when there is no movement input on either axis, even if the
  // body is still sliding.
  if (p->hitPoints <= 1 || (in->moveX == 0 && in->moveY == 0)) return;
  // Order matters: prone beats climbing, climbing beats water, water beats ground. Each branch
  // returns even when its clip list is empty, so a missing set gives silence instead of a ground
  // step.
  if (w->prone) {
    if (!proneSteps.empty()) Play("prone", Pick(proneSteps), proneStepVol);
    return;
  }
  if (w->climbing) {
    if (!climbSounds.empty() && !w->noClimbingSfx) Play("ladder", Pick(climbSounds), climbSoundVol);
    return;
  }
  if (w->inWater) {
    // Under water the splashes are muffled.
    if (!waterSounds.empty()) Play("water", Pick(waterSounds), waterSoundVol * (w->holdingBreath ? 0.5f : 1.0f));
    return;
  }
  // A landing has its own sound; a step right on top of it would double it.
  if (!w->grounded || playersupport::Now() <= w->landStartTime + 0.3f) return;
  const StepSet set = LandSet();
  // With no clips to choose from, footStepClip and volumeAmt keep their earlier values, and the
  // check below replays them unless no clip was ever set.
  if (set.clips && !set.clips->empty()) {
    footStepClip = Pick(*set.clips);
    volumeAmt = set.volume;
    lastSet_ = set.name;
  }
  if (!footStepClip.empty()) Play(lastSet_, footStepClip, volumeAmt);
}

// The set for solid ground. On a terrain without an active terrain object
// nothing is chosen and the previous clip plays again.
Footsteps::StepSet Footsteps::LandSet() {
  if (!onTerrain) return SetForTag();
  const engine::Terrain* t = terrain.get();
  if (!t || !t->isActiveAndEnabled()) return {"none", nullptr, 0};
  // Measured at this component's own node, not at playerObj.
  terrainIndex = GetTerrainTextureIndex(node().position());
  return SetForTerrain(terrainIndex);
}

Footsteps::StepSet Footsteps::SetForTag() const {
  // Tags match exactly, including case: "Wood" gives the wood set, "wood" falls through to the
  // default.
  const std::string& m = materialType;
  if (m == "Wood") return {"wood", &woodSteps, woodStepVol};
  if (m == "Sand") return {"sand", &sandSteps, sandStepVol};
  if (m == "Grass") return {"grass", &grassSteps, grassStepVol};
  if (m == "Metal") return {"metal", &metalSteps, metalStepVol};
  if (m == "Stone") return {"stone", &stoneSteps, stoneStepVol};
  if (m == "Dirt") return {"dirt", &dirtSteps, dirtStepVol};
  if (m == "Gravel") return {"gravel", &gravelSteps, gravelStepVol};
  return {"default", &defaultSteps, defaultStepVol};
}

// The first match wins, so an index entered for both dirt and grass sounds as dirt. Wood and metal
// can't come from terrain.
Footsteps::StepSet Footsteps::SetForTerrain(int index) const {
  auto in = [index](int a, int b, int c) { return index == a || index == b || index == c; };
  if (in(dirtTerrainIndex1, dirtTerrainIndex2, dirtTerrainIndex3)) return {"dirt", &dirtSteps, dirtStepVol};
  if (in(stoneTerrainIndex1, stoneTerrainIndex2, stoneTerrainIndex3)) return {"stone", &stoneSteps, stoneStepVol};
  if (in(grassTerrainIndex1, grassTerrainIndex2, grassTerrainIndex3)) return {"grass", &grassSteps, grassStepVol};
  if (in(gravelTerrainIndex1, gravelTerrainIndex2, gravelTerrainIndex3))
    return {"gravel", &gravelSteps, gravelStepVol};
  if (in(sandTerrainIndex1, sandTerrainIndex2, sandTerrainIndex3)) return {"sand", &sandSteps, sandStepVol};
  return {"default", &defaultSteps, defaultStepVol};
}

void Footsteps::Play(const std::string& setName, const std::string& clip, float volume) {
  // Recorded before the source check, so the counter rises even when there is no source to play
  // on.
  lastSet_ = setName;
  lastClip_ = clip;
  ++stepsPlayed_;
  engine::AudioSource* source = aSource.get();
  if (!source) return;
  // One voice: a new step cuts the last one off.
  source->clip = clip;
  source->volume = volume;
  source->Play();
}

// Returns an empty list without a terrain. Height plays no part; only x and z select the cell.
std::vector<float> Footsteps::GetTexturesAtPoint(const engine::Vec3& worldPos) const {
  const engine::Terrain* t = terrain.get();
  if (!t) return {};
  const engine::Vec3 origin = t->node().position();
  // Whole cells; a point off the map reads the border cell.
  auto cell = [](float along, float from, float length, int cells) {
    // With origin -100, length 200 and 512 cells, position 0 gives 100 / 200 * 512 = cell 256. A
    // zero length gives cell 0 instead of a division by zero.
    const float f = length != 0 ? (along - from) / length * float(cells) : 0;
    // Clamping before the cast matters because converting a float beyond int's range is undefined.
    // The limits reach one cell past each edge, so WeightsAtCell has to accept -1 and the cell
    // count itself.
    return std::isfinite(f) ? int(std::clamp(f, -1.0f, float(cells))) : 0;
  };
  return t->WeightsAtCell(cell(worldPos.x, origin.x, t->size.x, t->alphamapWidth),
                          cell(worldPos.z, origin.z, t->size.z, t->alphamapHeight));
}

// Ties go to the lower index: weights 0.2, 0.5, 0.5 give 1, because the comparison is strict. An
// empty list gives 0, which SetForTerrain then treats like any real index.
int Footsteps::GetTerrainTextureIndex(const engine::Vec3& worldPos) const {
  const std::vector<float> weights = GetTexturesAtPoint(worldPos);
  int best = 0;
  for (size_t i = 1; i < weights.size(); ++i)
    if (weights[i] > weights[size_t(best)]) best = int(i);
  return best;
}
