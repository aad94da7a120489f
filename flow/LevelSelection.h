#pragma once
// The star terms record: the kills, headshots and time needed for the three
// stars of the level last shown on the selection screen. It lives in statics
// because the results panel of the mission scene reads what the menu scene's
// selection screen wrote; it is never saved and starts at 0.
//
// The selection screen itself is not here yet; it will call SetStarTerms with
// its five term fields whenever it shows a level.
namespace engine {
class Text;
}

// The selection screen's five term fields.
struct StarTermTexts {
  engine::Text* objective = nullptr;
  engine::Text* reward = nullptr;
  engine::Text* kills = nullptr;
  engine::Text* headshots = nullptr;
  engine::Text* time = nullptr;
};

class LevelSelection {
 public:
  static int starKills;      // also the level's time limit in whole minutes
  static int starHeadshots;
  static int starTime;       // most seconds the mission may take

  // Writes level's five texts into the fields (nothing for a level outside
  // 1..24) and then rebuilds the record from what the kills, headshots and
  // time fields hold, so the record always agrees with what is on screen.
  static void SetStarTerms(int level, const StarTermTexts& texts);
};
