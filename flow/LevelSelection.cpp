#include "flow/LevelSelection.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "flow/LevelCatalogue.h"

int LevelSelection::starKills = 0;
int LevelSelection::starHeadshots = 0;
int LevelSelection::starTime = 0;

namespace {

void Write(engine::Text* field, std::string_view value, const char* fieldName) {
  if (!field) {
    engine::Log::Error(std::string("<color=red>LevelSelection:</color> no ") + fieldName +
                       " text to show the level's terms in");
    return;
  }
  field->text = std::string(value);
}

// A field that cannot be parsed leaves its record entry at 0 and says which.
int Rebuild(engine::Text* field, std::optional<int> (*parse)(std::string_view), const char* fieldName) {
  if (!field) {
    engine::Log::Error(std::string("<color=red>LevelSelection:</color> no ") + fieldName +
                       " text to read the star term from");
    return 0;
  }
  if (auto value = parse(field->text)) return *value;
  engine::Log::Warning(std::string("<color=red>LevelSelection:</color> ") + fieldName + " text \"" +
                       field->text + "\" holds no star term; using 0");
  return 0;
}

}  // namespace

void LevelSelection::SetStarTerms(int level, const StarTermTexts& texts) {
  if (const LevelRow* row = LevelCatalogue::Row(level)) {
    Write(texts.objective, row->objective, "objective");
    Write(texts.reward, row->reward, "reward");
    Write(texts.kills, row->kills, "kills");
    Write(texts.headshots, row->headshots, "headshots");
    Write(texts.time, row->time, "time");
  }
  starKills = Rebuild(texts.kills, &LevelCatalogue::ParseCountTerm, "kills");
  starHeadshots = Rebuild(texts.headshots, &LevelCatalogue::ParseCountTerm, "headshots");
  starTime = Rebuild(texts.time, &LevelCatalogue::ParseTimeTerm, "time");
}
