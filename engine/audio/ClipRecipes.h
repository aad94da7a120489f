#pragma once
// Sound designs of the built-in clips, grouped by family. Each maker gets the
// clip's name (which also seeds its random variation) and, for numbered
// families, the variant number (1..N; 0 for a single clip).
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine::recipes {

// Combat: guns, hits, weapon handling, the world's blasts and breaks.
struct GunTone {
  float length;       // the body of the report
  float bodyLowpass;  // darker for heavier guns
  float bodyDecay;
  float boomHz;       // the low thump under the crack
  float tail;         // the echo after the body
};
AudioClipPtr Gunshot(const std::string& name, const GunTone& tone);

enum class Surface { Default, Dirt, Stone, Grass, Gravel, Sand, Wood, Metal, Water, Glass, Flesh, Climb, Prone };
AudioClipPtr BulletImpact(const std::string& name, Surface surface);
AudioClipPtr MeleeImpact(const std::string& name, Surface surface);
AudioClipPtr MeleeSwing(const std::string& name);
AudioClipPtr MagazineReload(const std::string& name);
AudioClipPtr ShellReload(const std::string& name);
AudioClipPtr ReloadClose(const std::string& name);
AudioClipPtr DryFire(const std::string& name);
AudioClipPtr Sights(const std::string& name, bool up);
AudioClipPtr WeaponSwitch(const std::string& name);
AudioClipPtr WeaponReady(const std::string& name);
AudioClipPtr BowPull(const std::string& name);
AudioClipPtr BlockClang(const std::string& name);
AudioClipPtr Explosion(const std::string& name);
AudioClipPtr Shatter(const std::string& name);
AudioClipPtr Splinter(const std::string& name);
AudioClipPtr Splash(const std::string& name);
AudioClipPtr KnifeSwish(const std::string& name);
AudioClipPtr GrenadePin(const std::string& name);
AudioClipPtr KillMarker(const std::string& name);
AudioClipPtr HeadshotMarker(const std::string& name);

// People: steps, landings, voices and breath.
AudioClipPtr Footstep(const std::string& name, Surface surface, bool landing);
AudioClipPtr StepLoop(const std::string& name, Surface surface, float stepsPerSecond, float softness);
AudioClipPtr FoliageRustle(const std::string& name);
enum class Cry { PainLittle, PainBig, PainDrown, Die, DieDrown, Jump, NpcDie, HeadShot };
AudioClipPtr Voice(const std::string& name, Cry cry);
AudioClipPtr Gasp(const std::string& name);
AudioClipPtr CatchBreath(const std::string& name);
enum class Speech { Taunt, Alert, Order, Joke };
AudioClipPtr Babble(const std::string& name, Speech speech);

// Interface: clicks, beeps, jingles, music, effect cues.
AudioClipPtr ButtonClick(const std::string& name);
AudioClipPtr CountBeep(const std::string& name);
AudioClipPtr MineBeep(const std::string& name);
AudioClipPtr HitMarker(const std::string& name);
AudioClipPtr MissionStart(const std::string& name);
AudioClipPtr MissionSuccess(const std::string& name);
AudioClipPtr MissionFail(const std::string& name);
AudioClipPtr BulletTime(const std::string& name, bool entering);
AudioClipPtr MusicLoop(const std::string& name);

}  // namespace engine::recipes
