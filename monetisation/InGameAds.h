#pragma once
// Cross-promotion without an ad network: up to three icon slots whose
// pictures change every 5 s, and an optional full-screen panel showing the
// next of four pictures on every activation (Ad1..Ad4, round and round for
// the life of the process). Pressing a slot or the panel's "PlayNow" opens
// the store page of the game whose picture is shown at that moment.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

class InGameAds : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(InGameAds)
 public:
  static constexpr float kIconSeconds = 5.0f;

  engine::Ref<engine::Node> icon1;
  engine::Ref<engine::Node> icon2;
  engine::Ref<engine::Node> icon3;
  engine::Ref<engine::Node> ad;  // its first child carries the picture
  int icon1Id = 1;
  int icon2Id = 3;
  int icon3Id = 1;
  static int adId;
  std::string packageId;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnClick(engine::Node* clicked);
  // One step of the icon rotation.
  void RotateIcons();

 private:
  void ChoosePackage(const engine::Node* pictureNode);
  engine::TimerHandle rotation_;
};
