/*
 * A copy moves between two parents: the pool itself while out, the inactive stock child while
 * resting. AddCopy fills the caller's list, TakeNext walks it by index, and PutBack only
 * reparents. The list is therefore never reordered, and a copy keeps its place in the ring
 * wherever it hangs.
 */
#include "weapons/PoolRing.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"

namespace poolring {

namespace {
const char* kStockName = "Stock";
}

engine::Node& Stock(engine::Node& pool) {
  engine::Node* stock = pool.FindChild(kStockName);
  if (!stock) {
    stock = pool.CreateChild(kStockName);
    stock->SetActive(false);
  }
  return *stock;
}

engine::Node* AddCopy(engine::Node& pool, const std::string& prefab, std::vector<engine::Ref<engine::Node>>& copies,
                      std::string& error) {
  engine::SceneFileError loadError;
  engine::Node* copy = engine::InstantiatePrefab(engine::ContentRoot() / prefab, pool.scene(), &Stock(pool), &loadError);
  if (!copy) {
    error = loadError.ToString();
    return nullptr;
  }
  copy->SetActive(false);
  copies.emplace_back(copy);
  return copy;
}

engine::Node* TakeNext(engine::Node& pool, std::vector<engine::Ref<engine::Node>>& copies, int& next,
                       const engine::Vec3& position, const engine::Quat& rotation) {
  if (copies.empty()) return nullptr;
  // An index outside the list, such as 5 with only 3 copies, starts again at 0.
  if (next < 0 || next >= int(copies.size())) next = 0;
  engine::Node* copy = copies[size_t(next)].get();
  // Advances before the null check, so an empty entry costs one failed call and does not block the
  // ring.
  next = (next + 1) % int(copies.size());
  if (!copy) return nullptr;
  if (copy->activeSelf()) copy->SetActive(false);
  if (copy->parent() != &pool) copy->SetParent(&pool, false);
  // Posed before it is activated, so its start-up code already sees the new place.
  copy->SetPositionAndRotation(position, rotation);
  copy->SetActive(true);
  return copy;
}

void PutBack(engine::Node& pool, engine::Node& copy) {
  copy.SetActive(false);
  copy.SetParent(&Stock(pool), false);
}

int CountOut(const std::vector<engine::Ref<engine::Node>>& copies) {
  int n = 0;
  for (const auto& c : copies) n += c && c->activeInHierarchy() ? 1 : 0;
  return n;
}

}  // namespace poolring
