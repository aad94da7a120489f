#pragma once
// How well the bot plays, from one number in 0..1 (--bot-skill): how long it
// takes to react to an enemy coming into view, how far its aim strays, how
// fast it may turn, and whether it goes for the head.
struct BotSkill {
  float level = 0.7f;
  float reactionTime = 0.3f;  // seconds from first sight to starting to aim
  float aimErrorDeg = 1.0f;   // spread of the aim's stray, degrees
  float turnRateDeg = 360;    // fastest turn, degrees per second
  float settleTime = 0.35f;   // seconds for the stray to shrink to a third
  bool aimsForHead = true;

  static BotSkill FromLevel(float level);
};
