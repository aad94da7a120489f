/*
 * Start turns each stock's prefab list into resting copies through poolring, and Spawn hands them
 * out by kind. A ShatterPiece finds the pool through the static instance when its time is up and
 * calls Recycle. How many pieces are out is worked out from the nodes themselves, so there is no
 * running tally to keep in step.
 */
#include "weapons/ShatterPool.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "weapons/PoolRing.h"
#include "weapons/ShatterPiece.h"

LONGSHOT_COMPONENT(ShatterPool);

ShatterPool* ShatterPool::instance = nullptr;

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
  // Only the current holder clears the pointer: if another pool has since set it in Awake,
  // destroying this one leaves that pool reachable.
  if (instance == this) instance = nullptr;
}

void ShatterPool::Start() {
  poolring::Stock(node());
  for (ShatterStock& s : stocks) Fill(s);
}

void ShatterPool::Fill(ShatterStock& s) {
  // Both fields are reflected and may come in with values, so the ring is rebuilt from nothing.
  s.pieces.clear();
  s.nextActive = 0;
  if (s.prefabs.empty()) return;
  for (int k = 0; k < s.poolSize; ++k) {
    // The variants alternate: with 2 prefabs and a poolSize of 5, the copies use 0, 1, 0, 1, 0.
    const std::string& prefab = s.prefabs[size_t(k) % s.prefabs.size()];
    std::string error;
    if (!poolring::AddCopy(node(), prefab, s.pieces, error)) {
      // A prefab that fails to load is logged and skipped, so the ring can end up shorter than
      // poolSize.
      engine::Log::Error("ShatterPool " + node().Path() + ": stock \"" + s.kind + "\": " + error);
      continue;
    }
    ++totalPieces_;
  }
}

ShatterStock* ShatterPool::Find(const std::string& kind) {
  // A stock without pieces counts as missing, so a later stock of the same kind can still serve
  // the request.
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
  engine::Node* piece = poolring::TakeNext(node(), s->pieces, s->nextActive, position, rotation);
  if (!piece) return nullptr;
  // Pieces underfoot must not lift or shove the player.
  if (!playerCapsule_)
    if (engine::Node* player = node().scene().FindWithTag("Player"))
      playerCapsule_ = player->GetComponent<engine::CapsuleCollider>();
  // The capsule is looked up until a player is found and then kept, while the collision pair is
  // set again on every spawn.
  if (playerCapsule_)
    if (auto* own = piece->GetComponent<engine::Collider>()) engine::Physics::IgnoreCollision(*own, *playerCapsule_);
  return piece;
}

void ShatterPool::Recycle(engine::Node* piece) {
  if (!piece) return;
  poolring::PutBack(node(), *piece);
  // Counted after the piece is back, so only the last one to return logs: with 12 out, the first
  // 11 calls stay silent.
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
  for (const ShatterStock& s : stocks) n += poolring::CountOut(s.pieces);
  return n;
}

int ShatterPool::ActiveCount(const std::string& kind) const {
  int n = 0;
  // Stocks that share a kind are added together here, although Find serves from the first one that
  // has pieces.
  for (const ShatterStock& s : stocks)
    if (s.kind == kind) n += poolring::CountOut(s.pieces);
  return n;
}
