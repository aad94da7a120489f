#pragma once
// What the scene's pools have in common: copies of prefabs made when the
// scene starts and kept inactive under the pool's "Stock" child, so a
// resting copy is never drawn or simulated; handed out in strict ring order,
// also while still in use (the oldest is taken over); put back under the
// stock when done. The pools keep the copies and the ring position in their
// own reflected fields; these functions do the work on them.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace poolring {

// The pool's inactive stock child, made on first use.
engine::Node& Stock(engine::Node& pool);

// One more copy of `prefab` (a content path) in the stock, appended to
// `copies`; null with the loader's message in `error` when it cannot load.
engine::Node* AddCopy(engine::Node& pool, const std::string& prefab, std::vector<engine::Ref<engine::Node>>& copies,
                      std::string& error);

// The copy at `next` (which moves on round the ring), out of the stock and
// active at the pose given. A copy still in use is restarted: it goes off
// and on again, so its start-up runs anew.
engine::Node* TakeNext(engine::Node& pool, std::vector<engine::Ref<engine::Node>>& copies, int& next,
                       const engine::Vec3& position, const engine::Quat& rotation);

// Back into the stock, inactive.
void PutBack(engine::Node& pool, engine::Node& copy);

// Copies out of the stock now.
int CountOut(const std::vector<engine::Ref<engine::Node>>& copies);

}  // namespace poolring
