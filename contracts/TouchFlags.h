#pragma once
// The on-screen controls' state. The HUD's buttons write it and the input
// mapping reads it, so it lives below both; static, so it outlives a scene
// (a toggled zoom stays on into the next mission until tapped again).
// GameUI derives from it: in the mission flow the flags read as GameUI::doFire.
struct TouchFlags {
  static inline bool doFire = false;
  static inline bool doZoom = false;
  static inline bool switchWeapon = false;
  static inline bool doCrouch = false;
  static inline bool doJump = false;
  static inline bool doSprint = false;
};
