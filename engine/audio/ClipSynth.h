#pragma once
// Built-in sounds. Every clip the game's scenes name has a recipe here, so a
// checkout without recorded sound files still sounds like a shooter: shots
// are noise bursts with a fast decay and a low thump, clicks are short ticks,
// beeps are sine blips, footsteps are filtered thumps per surface, voices are
// buzzing formant shapes, and "Music" is a seamless eight-second arpeggio.
// A WAV file under content/sounds/ with the same name replaces the recipe.
//
// Names (the "Sounds/" prefix is optional; "N" marks numbered variants that
// differ slightly from each other):
//   flow     MissionStart MissionSuccess MissionFail Click Beep Music
//   player   PainLittle PainBig PainDrown Die DieDrown Gasp CatchBreath Jump
//            HitMarker BulletTimeEnter BulletTimeExit Block Splash
//   steps    Step_{Dirt,Stone,Grass,Gravel,Sand,Default,Wood,Metal,Water,Climb}N (1-4)
//            Step_ProneN (1-2) FoliageRustleN (1-2)
//            Land_{Dirt,Stone,Wood,Metal,Water}
//   weapons  Shot_{Pistol,Rifle,SMG,Shotgun,Sniper,NPC} MeleeSwing Reload
//            ReloadShell ReloadLast Empty SightsUp SightsDown WeaponSwitch
//            WeaponReady Pull
//   impacts  Impact_{Default,Metal,Wood,Stone,Glass,Flesh,Water}N (1-3)
//            ImpactMelee_{Default,Metal,Wood,Flesh}
//   world    Explosion MineBeep Break_Glass Break_Wood
//   soldiers NpcDieN (1-2) HeadShot TauntN (1-3) AlertN (1-2) FollowN StayN
//            MoveToN JokeN (1-2)
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// "Sounds/Click" -> "Click"; other names unchanged.
std::string_view ClipResourceKey(std::string_view name);

// The clip for a built-in name (with or without the prefix), made afresh on
// each call; null when no recipe has that name. The clip keeps the name as
// given.
AudioClipPtr SynthesiseClip(std::string_view name);

// Every name SynthesiseClip accepts, variants spelled out, without prefix.
std::vector<std::string> BuiltInClipNames();

}  // namespace engine
