#include "weapons/ShatterPool.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "weapons/ShatterPiece.h"

LONGSHOT_COMPONENT(ShatterPool);

ShatterPool* ShatterPool::instance = nullptr;

namespace {
// Resting pieces live under this inactive child, so none is drawn or
// simulated until it is thrown.
const char* kStockName = "Stock";
}  // namespace

void ShatterStock::Reflect(engine::FieldVisitor& v) {
  v.Field("kind", kind);
  v.Field("prefabs", prefabs);
  v.Field("poolSize", poolSize);
  v.Field("nextActive", nextActive);
  v.Field("pieces", pieces);
}

void ShatterPool::Reflect(engine::FieldVisitor& v) { v.Field("stocks", stocks); }

void ShatterPool::Awake() { instance = this; }

void ShatterPool::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void ShatterPool::Start() {
  engine::Node* stock = node().FindChild(kStockName);
  if (!stock) stock = node().CreateChild(kStockName);
  stock->SetActive(false);
  for (ShatterStock& s : stocks) Fill(s);
}

void ShatterPool::Fill(ShatterStock& s) {
  s.pieces.clear();
  s.nextActive = 0;
  if (s.prefabs.empty()) return;
  engine::Node* stock = node().FindChild(kStockName);
  for (int k = 0; k < s.poolSize; ++k) {
    const std::string& prefab = s.prefabs[size_t(k) % s.prefabs.size()];
    engine::SceneFileError error;
    engine::Node* copy = engine::InstantiatePrefab(engine::ContentRoot() / prefab, node().scene(), stock, &error);
    if (!copy) {
      engine::Log::Error("ShatterPool " + node().Path() + ": stock \"" + s.kind + "\": " + error.ToString());
      continue;
    }
    copy->SetActive(false);
    s.pieces.emplace_back(copy);
    ++totalPieces_;
  }
}

ShatterStock* ShatterPool::Find(const std::string& kind) {
  for (ShatterStock& s : stocks)
    if (s.kind == kind && !s.pieces.empty()) return &s;
  for (const std::string& r : reported_)
    if (r == kind) return nullptr;
  reported_.push_back(kind);
  engine::Log::Error("ShatterPool " + node().Path() + ": no pieces of kind \"" + kind + "\"");
  return nullptr;
}

engine::Node* ShatterPool::Spawn(const std::string& kind, const engine::Vec3& position,
                                 const engine::Quat& rotation) {
  ShatterStock* s = Find(kind);
  if (!s) return nullptr;
  engine::Node* piece = s->pieces[size_t(s->nextActive)].get();
  s->nextActive = (s->nextActive + 1) % int(s->pieces.size());
  if (!piece) return nullptr;
  // Taking over a piece still in flight restarts it: off and on again.
  if (piece->activeSelf()) piece->SetActive(false);
  if (piece->parent() != &node()) piece->SetParent(&node(), false);
  piece->SetPositionAndRotation(position, rotation);
  piece->SetActive(true);
  // Pieces underfoot must not lift or shove the player.
  if (!playerCapsule_)
    if (engine::Node* player = node().scene().FindWithTag("Player"))
      playerCapsule_ = player->GetComponent<engine::CapsuleCollider>();
  if (playerCapsule_)
    if (auto* own = piece->GetComponent<engine::Collider>()) engine::Physics::IgnoreCollision(*own, *playerCapsule_);
  return piece;
}

void ShatterPool::Recycle(engine::Node* piece) {
  if (!piece) return;
  piece->SetActive(false);
  piece->SetParent(node().FindChild(kStockName), false);
  if (ActiveCount() == 0)
    engine::Log::Info("ShatterPool " + node().Path() + ": every piece back, " + std::to_string(totalPieces_) +
                      " in stock");
}

void ShatterPool::NoteShatter(const std::string& who, const std::string& kind, int count) {
  engine::Log::Info("ShatterPool " + node().Path() + ": " + who + " threw " + std::to_string(count) + " " + kind +
                    " pieces, " + std::to_string(ActiveCount()) + " of " + std::to_string(totalPieces_) +
                    " in use");
}

int ShatterPool::ActiveCount() const {
  int n = 0;
  for (const ShatterStock& s : stocks)
    for (const auto& p : s.pieces) n += p && p->activeSelf() ? 1 : 0;
  return n;
}

int ShatterPool::ActiveCount(const std::string& kind) const {
  int n = 0;
  for (const ShatterStock& s : stocks)
    if (s.kind == kind)
      for (const auto& p : s.pieces) n += p && p->activeSelf() ? 1 : 0;
  return n;
}
