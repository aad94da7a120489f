#pragma once
// Every key of the saved game state, with its kind and the default that every
// reader uses, so two screens can never disagree about an absent key. Reads
// and writes go straight to the preference store: nothing is cached here, a
// screen reads a key when it needs it and writes it when the value changes.
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"

namespace PrefKeys {

struct IntKey {
  std::string_view name;
  int fallback;
  int Get() const { return engine::Prefs().GetInt(name, fallback); }
  void Set(int value) const { engine::Prefs().SetInt(name, value); }
};

struct FloatKey {
  std::string_view name;
  float fallback;
  float Get() const { return engine::Prefs().GetFloat(name, fallback); }
  void Set(float value) const { engine::Prefs().SetFloat(name, value); }
};

struct StringKey {
  std::string_view name;
  std::string_view fallback;
  std::string Get() const { return engine::Prefs().GetString(name, fallback); }
  void Set(std::string_view value) const { engine::Prefs().SetString(name, value); }
  bool Is(std::string_view value) const { return Get() == value; }
};

// A setting with a range: a value outside it, of another kind or not a
// number is damaged; it reads as the default and is reported once, naming
// the key (a store from an older build simply lacks the key: no report).
struct RangeKey {
  std::string_view name;
  float fallback;
  float min, max;
  float Get() const;
  void Set(float value) const { engine::Prefs().SetFloat(name, value); }
};

// A setting that is one of a few names; anything else reads as the
// default, reported once as above.
struct ChoiceKey {
  std::string_view name;
  std::string_view fallback;
  std::span<const std::string_view> choices;
  std::string Get() const;
  void Set(std::string_view value) const { engine::Prefs().SetString(name, value); }
  bool Is(std::string_view value) const { return Get() == value; }
  bool Allows(std::string_view value) const;
};

// The two forms of the switch-like string keys. A value that is neither is
// left alone by the settings screens and silences whatever it gates.
inline constexpr std::string_view kOn = "On";
inline constexpr std::string_view kOff = "Off";
inline constexpr std::string_view kLocked = "Locked";
inline constexpr std::string_view kUnlocked = "Unlocked";

inline constexpr int kLevelCount = 24;
inline constexpr int kWeaponCount = 6;

inline constexpr IntKey Cash{"Cash", 0};
inline constexpr IntKey LevelId{"LevelId", 1};
// 25 once level 24 has been won.
inline constexpr IntKey UnlockedLevels{"UnlockedLevels", 1};
inline constexpr IntKey WeaponId{"WeaponId", 1};
inline constexpr StringKey Music{"Music", kOn};
inline constexpr StringKey Sound{"Sound", kOn};
// The settings slider's value; shown times 100 as a percentage.
inline constexpr FloatKey Sensitivity{"Sensitivity", 0.5f};
// 1 once the player chose to rate the game.
inline constexpr IntKey RateUs{"RateUs", 0};
// The graphics preset by name ("Low", "Medium", "High").
inline constexpr StringKey Graphics{"Graphics", "Medium"};
// Written only by the framework's debug menu; absent (0) in normal play.
inline constexpr IntKey GameType{"Game Type", 0};

// The on-screen controls as the player arranged them, one string per shape
// of screen (the bucket nearest the screen's width / height), so a phone and
// a tablet keep their own; absent means the default layout. 1 puts the
// joystick on the right (left-handed).
struct AspectBucket {
  std::string_view name;
  float ratio;
};
inline constexpr AspectBucket kTouchLayoutBuckets[] = {
    {"4x3", 4.0f / 3}, {"3x2", 1.5f}, {"5x3", 5.0f / 3}, {"16x9", 16.0f / 9}, {"18x9", 2.0f}, {"20x9", 20.0f / 9}};
inline std::string TouchLayoutKey(std::string_view bucket) { return "TouchLayout" + std::string(bucket); }
inline constexpr IntKey TouchLeftHanded{"TouchLeftHanded", 0};

// --- the second settings page: controls and view ---
inline constexpr std::string_view kOnOff[] = {kOn, kOff};
// How a held-or-tapped button works: only while held, each press flips it,
// or a quick tap flips and a long press holds.
inline constexpr std::string_view kHold = "Hold";
inline constexpr std::string_view kToggle = "Toggle";
inline constexpr std::string_view kBoth = "Both";
inline constexpr std::string_view kPressModes[] = {kHold, kToggle, kBoth};
inline constexpr std::string_view kGraphicsPresets[] = {"Low", "Medium", "High"};
inline constexpr std::string_view kUncapped = "Uncapped";
inline constexpr std::string_view kFrameCaps[] = {"30", "60", kUncapped};

// Accessibility options, each under its own key; an absent key is off / 100%.
// "Palette" is "Standard" or "Safe" (colours told apart without red and green).
inline constexpr std::string_view kPalettes[] = {"Standard", "Safe"};
inline constexpr ChoiceKey Captions{"Captions", kOff, kOnOff};
inline constexpr ChoiceKey Palette{"Palette", "Standard", kPalettes};
inline constexpr RangeKey HudScale{"HudScale", 1.0f, 0.75f, 1.5f};

// Pitch follows the mouse, stick or finger the other way round.
inline constexpr ChoiceKey InvertLook{"InvertLook", kOff, kOnOff};
// Multipliers of the mouse's and the right stick's look speed. Touch look
// keeps "Sensitivity", the first page's slider.
inline constexpr RangeKey MouseSensitivity{"MouseSensitivity", 1.0f, 0.2f, 3.0f};
inline constexpr RangeKey PadSensitivity{"PadSensitivity", 1.0f, 0.2f, 3.0f};
// Scales the weapon's own slow-down of the look while aiming, so a scope
// stays slower than iron sights.
inline constexpr RangeKey AimSensitivity{"AimSensitivity", 1.0f, 0.25f, 2.0f};
// Radius of the sticks' dead zone.
inline constexpr RangeKey PadDeadZone{"PadDeadZone", 0.2f, 0.05f, 0.5f};
// Pad rumble on hits taken and explosions nearby.
inline constexpr ChoiceKey Vibration{"Vibration", kOn, kOnOff};
// Degrees of vertical view at rest; the weapons' zoom views scale with it.
inline constexpr RangeKey FieldOfView{"FieldOfView", 70.0f, 60.0f, 100.0f};
inline constexpr ChoiceKey HeadBob{"HeadBob", kOn, kOnOff};
inline constexpr ChoiceKey ShowFps{"ShowFps", kOff, kOnOff};
inline constexpr ChoiceKey GraphicsChoice{"Graphics", "Medium", kGraphicsPresets};
// The window's frame-rate cap; the command line's --fps-cap wins for a run.
inline constexpr ChoiceKey FrameCap{"FrameCap", "60", kFrameCaps};
inline constexpr ChoiceKey AimMode{"AimMode", kBoth, kPressModes};
inline constexpr ChoiceKey CrouchMode{"CrouchMode", kToggle, kPressModes};
inline constexpr ChoiceKey SprintMode{"SprintMode", kBoth, kPressModes};
// The player's own key and pad bindings, as input configuration lines of
// the buttons that differ from content/input/input.cfg; laid over it at start.
inline constexpr StringKey Bindings{"Bindings", ""};

// Per-level and per-weapon keys: the prefix and the number in plain decimal.
inline std::string StarsKey(int level) { return "Stars" + std::to_string(level); }
inline std::string WeaponKey(int weaponId) { return "Weapon" + std::to_string(weaponId); }

inline int Stars(int level) { return engine::Prefs().GetInt(StarsKey(level), 0); }
inline void SetStars(int level, int stars) { engine::Prefs().SetInt(StarsKey(level), stars); }

inline std::string Weapon(int weaponId) { return engine::Prefs().GetString(WeaponKey(weaponId), kLocked); }
inline bool WeaponUnlocked(int weaponId) { return Weapon(weaponId) == kUnlocked; }
// Nothing ever writes "Locked": an owned weapon stays owned.
inline void UnlockWeapon(int weaponId) { engine::Prefs().SetString(WeaponKey(weaponId), kUnlocked); }

// Only "On" enables a sound; any other value keeps it silent.
inline bool SoundOn() { return Sound.Is(kOn); }
inline bool MusicOn() { return Music.Is(kOn); }

}  // namespace PrefKeys
