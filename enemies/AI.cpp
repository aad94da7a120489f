#include "enemies/AI.h"

#include "engine/core/ComponentRegistry.h"

LONGSHOT_COMPONENT(AI);

void AI::Reflect(engine::FieldVisitor& v) { v.Field("waypointGroup", waypointGroup); }
