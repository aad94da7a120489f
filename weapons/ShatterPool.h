#pragma once
// The pieces breakables shatter into, made when the scene starts: a stock
// per kind of piece ("Wood" planks, "Glass" shards), each copy a small rigid
// body with a mesh. Copies are handed out in ring order, also while still in
// use (the oldest is taken over), and go back inactive under the pool when
// their time is up, so breaking things creates and destroys nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class CapsuleCollider;
}

struct ShatterStock {
  std::string kind;                  // what a breakable asks for
  std::vector<std::string> prefabs;  // content paths of the variants, used in turn
  int poolSize = 0;
  int nextActive = 0;
  std::vector<engine::Ref<engine::Node>> pieces;

  void Reflect(engine::FieldVisitor& v);
};

class ShatterPool : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(ShatterPool)
 public:
  static ShatterPool* instance;

  std::vector<ShatterStock> stocks;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The next piece of `kind`, active at the pose given; null (with one log
  // line per kind) for a kind the pool does not stock.
  engine::Node* Spawn(const std::string& kind, const engine::Vec3& position, const engine::Quat& rotation);
  void Recycle(engine::Node* piece);
  // Logs the throw of `count` pieces for `who`.
  void NoteShatter(const std::string& who, const std::string& kind, int count);

  int totalPieces() const { return totalPieces_; }  // made at start; never changes after
  int ActiveCount() const;
  int ActiveCount(const std::string& kind) const;

 private:
  void Fill(ShatterStock& stock);
  ShatterStock* Find(const std::string& kind);

  engine::Ref<engine::CapsuleCollider> playerCapsule_;
  int totalPieces_ = 0;
  std::vector<std::string> reported_;  // unknown kinds already reported
};
