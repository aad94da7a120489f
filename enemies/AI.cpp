#include "enemies/AI.h"

#include "enemies/CharacterDamage.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(AI);

void AI::Reflect(engine::FieldVisitor& v) { v.Field("waypointGroup", waypointGroup); }

bool AI::Alive() const {
  const CharacterDamage* character = node().GetComponent<CharacterDamage>();
  return character && character->hitPoints > 0;
}
