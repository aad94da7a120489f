/*
 * Feeds script lines to the console and pauses whenever a command asks for time, so the engine can
 * advance between calls. Each Step first settles a pending wait, by frames, condition or game
 * time, and only then goes on to further lines. A failure or a quit ends the run, and later Steps
 * just return that state until new lines are loaded.
 */
#include "engine/core/ScriptRunner.h"

#include <fstream>
#include <iostream>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
// A `wait` that sees no game time pass for this many frames in a row is
// stuck (the clock is halted); better a clear failure than a hung test. A
// long wait on a running clock is fine however many frames it takes.
constexpr long kStuckWaitFrames = 60 * 120;
}  // namespace

bool ScriptRunner::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    if (error) *error = "cannot open script " + file.string();
    return false;
  }
  std::vector<std::string> lines;
  // Blank lines are kept, so an index plus one is the line number in the file.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  LoadLines(file.string(), std::move(lines));
  return true;
}

void ScriptRunner::LoadLines(std::string name, std::vector<std::string> lines) {
  name_ = std::move(name);
  lines_ = std::move(lines);
  next_ = 0;
  state_ = State::Running;
}

ScriptRunner::State ScriptRunner::Step() {
  if (state_ == State::Finished || state_ == State::Failed) return state_;
  if (framesLeft_ > 0) {
    --framesLeft_;
    return state_ = State::Waiting;
  }
  if (until_) {
    if (!until_()) {
      // The condition is tested before the count, so one that comes true on the last check still
      // passes.
      if (untilFramesLeft_-- <= 0) {
        // next_ already points past the waiting line, which makes it that line's number counted
        // from 1.
        failure_ = name_ + ":" + std::to_string(next_) + ": the awaited condition never came";
        if (printError) printError(failure_);
        return state_ = State::Failed;
      }
      return state_ = State::Waiting;
    }
    until_ = nullptr;
  }
  if (waitUntil_ >= 0) {
    const Clock& c = Time();
    if (c.time + 1e-6 < waitUntil_) {
      // Any progress of game time restarts the stuck count.
      if (c.time > waitLastTime_) {
        waitLastTime_ = c.time;
        waitStartFrame_ = c.frameCount;
      }
      if (c.frameCount - waitStartFrame_ > kStuckWaitFrames) {
        failure_ = name_ + ":" + std::to_string(next_) + ": wait never ends: game time is halted (time scale " +
                   std::to_string(c.timeScale) + ")";
        if (printError) printError(failure_);
        return state_ = State::Failed;
      }
      return state_ = State::Waiting;
    }
    waitUntil_ = -1;
  }
  while (next_ < lines_.size()) {
    const size_t lineNo = next_ + 1;
    const std::string& line = lines_[next_++];
    CommandResult r = Console::Execute(line, [this](const std::string& s) {
      if (print) print(s);
    });
    if (!r.ok) {
      failure_ = name_ + ":" + std::to_string(lineNo) + ": " + r.error + "\n  in: " + line;
      if (printError) printError(failure_);
      return state_ = State::Failed;
    }
    if (r.quit) return state_ = State::Finished;
    // Only the first kind of wait set in a result is honoured, in the order frames, condition,
    // seconds.
    if (r.framesToRun > 0) {
      // Returning here already grants one frame: for 3, two more Steps wait and the next runs on.
      framesLeft_ = r.framesToRun - 1;
      return state_ = State::Waiting;
    }
    // A condition that already holds costs no frame.
    if (r.until && !r.until()) {
      until_ = std::move(r.until);
      untilFramesLeft_ = r.untilFrames;
      return state_ = State::Waiting;
    }
    if (r.secondsToWait > 0) {
      waitUntil_ = Time().time + r.secondsToWait;
      waitStartFrame_ = Time().frameCount;
      waitLastTime_ = Time().time;
      return state_ = State::Waiting;
    }
  }
  return state_ = State::Finished;
}

}  // namespace engine
