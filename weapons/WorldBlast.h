#pragma once
// What explosives and mines share: finding the player's impact effects,
// hurting whatever a blast reaches by its physics layer, and handing back
// the bullet marks stuck on an object before it goes away.
#include "engine/core/Math.h"

namespace engine {
class Node;
}
class WeaponEffects;

namespace WorldBlast {

// The player's impact effects, or null in a scene without a player.
WeaponEffects* FindPlayerEffects();

// `amount` to the object of a collider on `layer`: world objects through
// their "ApplyDamage" message, the player and soldiers through the damage
// contract, as an explosion nobody is credited with. A breakable it breaks
// throws its pieces with the blast's push (`force` per kilogram, `reach`).
void Damage(engine::Node& target, int layer, float amount, const engine::Vec3& origin, engine::Node* source,
            float force, float reach);

// The pad shakes for a blast at `centre`, the harder the nearer the view.
void Feel(const engine::Vec3& centre);

// The marks the pool lent to `obj` go back before `obj` is destroyed.
void ReleaseStuckMarks(engine::Node& obj);

}  // namespace WorldBlast
