#pragma once
// What the autoplay bot is doing. Every change goes through
// AutoplayBot::Enter, which logs it with the game time, so a run's log reads
// as the bot's story (`autoplay` on the console prints the current one).
enum class BotState {
  Waiting,      // no mission under way yet (menu, loading, the player not placed)
  Scan,         // the mission has just started: a look around from the start point
  Explore,      // nothing known: walking the navigation mesh toward unvisited ground
  Investigate,  // walking to where an enemy was last seen or heard
  Engage,       // an enemy in sight: aiming and firing
  Withdraw,     // several enemies close by that have not noticed the bot: falling back to fight from farther
  TakeCover,    // hurt under fire: moving out of the shooters' line of sight
  Reload,       // out of sight and low on rounds
  Done,         // the mission is over (won or lost) and its panel has settled
};

inline const char* BotStateName(BotState s) {
  switch (s) {
    case BotState::Waiting: return "Waiting";
    case BotState::Scan: return "Scan";
    case BotState::Explore: return "Explore";
    case BotState::Investigate: return "Investigate";
    case BotState::Engage: return "Engage";
    case BotState::Withdraw: return "Withdraw";
    case BotState::TakeCover: return "TakeCover";
    case BotState::Reload: return "Reload";
    case BotState::Done: return "Done";
  }
  return "?";
}
