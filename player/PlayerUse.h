#pragma once
// The use button: what lies under the aim within reach (a usable object to
// pick up or switch, a friendly soldier to order about, a place to send the
// followers) and the reticle that shows it. The fields are the FPSPlayer's.
namespace engine {
class Node;
}
class FPSPlayer;

class PlayerUse {
 public:
  explicit PlayerUse(FPSPlayer& player) : p_(player) {}

  // Per frame: the press and release edges, then the target.
  void UpdateUseButton();
  void UpdateUseTarget();

 private:
  // True when a friendly soldier took the frame (its reticle is shown).
  bool UseSoldier(engine::Node& target, bool usePress);

  FPSPlayer& p_;
};
