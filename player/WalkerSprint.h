#pragma once
// Running: the sprint button's press and release edges (hold, toggle or
// both), everything that cancels a run, the stamina it costs and how it
// comes back. The walker's sprintActive (asked for) and canRun (running)
// fields show the state; each change of it is logged.
class FPSRigidBodyWalker;

class WalkerSprint {
 public:
  enum class State { Walking, Requested, Running };

  explicit WalkerSprint(FPSRigidBodyWalker& walker) : w_(walker) {}

  State state() const;
  static const char* Name(State state);

  // Per physics step.
  void UpdateSprint(float now, float step);

 private:
  State logged_ = State::Walking;
  FPSRigidBodyWalker& w_;
};
