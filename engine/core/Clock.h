#pragma once
// The game clock. deltaTime is the scaled frame time (the fixed step inside
// FixedUpdate); time and unscaledTime count from the start of the run.
namespace engine {

struct Clock {
  float deltaTime = 0;           // scaled; equals fixedDeltaTime during fixed steps
  float unscaledDeltaTime = 0;
  float smoothDeltaTime = 1.0f / 60.0f;
  double time = 0;               // game seconds, scaled
  double unscaledTime = 0;       // real seconds since start
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;  // the game scales this with timeScale in bullet time
  float maximumDeltaTime = 1.0f / 3.0f;  // frame deltas are clamped to this
  double fixedTime = 0;
  long frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
