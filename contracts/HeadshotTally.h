#pragma once
// Headshot kills of the running mission. A soldier's head zone adds to it
// when its hit kills; the mission controller clears it at start and the
// results panel reads it. LevelManager derives from it, so the count reads
// as LevelManager::headshotsCounter in the mission flow.
struct HeadshotTally {
  static inline int headshotsCounter = 0;
  static void CountHeadshot() { ++headshotsCounter; }
};
