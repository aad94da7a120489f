#include "autoplay/AutoplaySystem.h"

#include "autoplay/Autoplay.h"
#include "autoplay/AutoplayBot.h"
#include "autoplay/BotMissionView.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

AutoplaySystem::AutoplaySystem(engine::Scene& scene) : scene_(scene) {}
AutoplaySystem::~AutoplaySystem() = default;

void AutoplaySystem::AfterUpdate(float dt) {
  const Autoplay::Settings& s = Autoplay::settings();
  if (!s.enabled || s.handsOff) {
    bot_.reset();
    return;
  }
  if (!bot_ && !notMission_) {
    BotMissionView probe;
    if (!probe.Attach(scene_)) {
      notMission_ = true;
      return;
    }
    // One seed per scene load and skill, so each mission plays its own way
    // yet the run replays exactly.
    const uint64_t seed = s.seed * 0x9E3779B97F4A7C15ull + uint64_t(engine::Time().frameCount);
    bot_ = std::make_unique<AutoplayBot>(scene_, engine::TheEngine().Service<engine::InputSystem>(),
                                         BotSkill::FromLevel(s.skill), seed);
  }
  if (bot_) bot_->Tick(dt);
}
