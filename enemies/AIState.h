#pragma once
// Where a soldier's behaviour stands. Every change goes through
// AI::EnterState, which logs it (when AI::logTransitions is on) and keeps the
// time it happened, so `ai PATH` on the console can say what a soldier does.
#include <vector>

enum class AIState {
  Inactive,    // not yet activated, or switched off
  Inert,       // no navigation mesh under it: it stands where it was put
  StandWatch,  // at its post (or following the player, for allies)
  Patrol,      // walking its route
  Attack,      // engaging a seen or heard target
  Shoot,       // inside one shot sequence
  Dead,
};

inline const std::vector<const char*>& AIStateNames() {
  static const std::vector<const char*> names = {"Inactive", "Inert",  "StandWatch", "Patrol",
                                                 "Attack",   "Shoot", "Dead"};
  return names;
}

inline const char* AIStateName(AIState s) { return AIStateNames()[static_cast<int>(s)]; }
