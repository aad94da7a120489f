#pragma once
// The mission as its HUD shows it to the player: targets killed of the
// total, the health and time read-outs, and the result panels (the success
// panel has settled once its buttons can be pressed).
#include <optional>
#include <string>

#include "contracts/HudText.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Scene;
class Text;
}  // namespace engine

class BotMissionView {
 public:
  // False when the scene has no mission HUD (the menu).
  bool Attach(engine::Scene& scene);
  void Read();

  bool attached() const { return targets_.get() != nullptr; }
  std::optional<HudText::Tally> tally() const { return tally_; }
  std::optional<int> health() const { return health_; }
  const std::string& timeText() const { return timeText_; }
  bool allKilled() const { return tally_ && tally_->total > 0 && tally_->killed >= tally_->total; }
  bool won() const { return successShown_; }
  bool lost() const { return failShown_; }
  // The result is on screen and can be acted on.
  bool settled() const { return failShown_ || (successShown_ && successButtonsLive_); }

 private:
  engine::Ref<engine::Text> targets_, healthText_, time_;
  engine::Ref<engine::Node> success_, fail_, next_;
  std::optional<HudText::Tally> tally_;
  std::optional<int> health_;
  std::string timeText_;
  bool successShown_ = false, failShown_ = false, successButtonsLive_ = false;
};
