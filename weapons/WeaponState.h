#pragma once
// What a weapon in the hands is doing, for logs and the console. The rules
// themselves run on the weapon's timestamps; this is the one line that says
// where the weapon stands.
namespace weapons {

enum class WeaponState { Holstered, Raising, Ready, Firing, Reloading, Lowering };

inline const char* WeaponStateName(WeaponState s) {
  switch (s) {
    case WeaponState::Holstered: return "holstered";
    case WeaponState::Raising: return "raising";
    case WeaponState::Ready: return "ready";
    case WeaponState::Firing: return "firing";
    case WeaponState::Reloading: return "reloading";
    case WeaponState::Lowering: return "lowering";
  }
  return "?";
}

}  // namespace weapons
