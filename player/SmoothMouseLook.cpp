#include "player/SmoothMouseLook.h"

#include "engine/core/ComponentRegistry.h"

LONGSHOT_COMPONENT(SmoothMouseLook);

void SmoothMouseLook::Reflect(engine::FieldVisitor& v) { v.Field("originalRotation", originalRotation); }
