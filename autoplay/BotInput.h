#pragma once
// The bot's hands: named buttons and the look axes of the input
// configuration, driven through the input system's scripted source, as a
// console script would. Only changes are passed on, so a recording of the
// input sees a press when the bot presses, not one per frame.
#include <string>
#include <unordered_map>

namespace engine {
class InputSystem;
}

class BotInput {
 public:
  explicit BotInput(engine::InputSystem* input) : input_(input) {}
  ~BotInput() { ReleaseAll(); }

  // A release comes no sooner than `minHold` seconds of game time after the
  // press: a shorter press would count as a tap where taps toggle.
  void Set(const std::string& button, bool held, float minHold = 0);
  void Tap(const std::string& button);
  // Look deltas in degrees this frame, turned into the look axes' units.
  void Look(float yawDeg, float pitchDeg, float degreesPerUnit);
  void ReleaseAll();

 private:
  void SetAxis(const std::string& axis, float value);

  engine::InputSystem* input_;
  std::unordered_map<std::string, bool> held_;
  std::unordered_map<std::string, double> pressedAt_;
  std::unordered_map<std::string, float> axes_;
};
