/*
 * Lists the decal in RenderRegistry while it is enabled, and hands its sprite, colour and size to
 * visitors through Reflect.
 */
#include "engine/render/Decal.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(Decal);

void Decal::Reflect(FieldVisitor& v) {
  v.Field("sprite", sprite);
  v.Field("color", color);
  v.Field("size", size);
}

void Decal::OnEnable() { RenderRegistry::Get().decals.Add(this); }
void Decal::OnDisable() { RenderRegistry::Get().decals.Remove(this); }

}  // namespace engine
