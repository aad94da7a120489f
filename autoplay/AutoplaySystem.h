#pragma once
// Runs the autoplay bot in one scene: made when autoplay is on and the scene
// is a mission, ticked after the components' Update (its input reaches the
// game on the next frame, as a player's would), dropped (letting go of every
// input) when autoplay is turned off.
#include <memory>

#include "engine/core/Scene.h"

class AutoplayBot;

class AutoplaySystem : public engine::SceneSystem {
 public:
  explicit AutoplaySystem(engine::Scene& scene);
  ~AutoplaySystem() override;

  void AfterUpdate(float dt) override;
  AutoplayBot* bot() const { return bot_.get(); }

 private:
  engine::Scene& scene_;
  std::unique_ptr<AutoplayBot> bot_;
  bool notMission_ = false;  // the scene has no mission HUD: never a bot
};
