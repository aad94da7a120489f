// AI: the player's orders to allies (follow me / stay here, move there).
#include "contracts/PlayerPresence.h"
#include "enemies/AI.h"
#include "engine/core/Node.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"

// Each use flips between following and staying, at most once per half second. Staying makes the
// current spot the new post.
void AI::CommandNPC() {
  engine::Random& random = engine::WorldRandom();
  const float t = now();
  if (factionNum == 1 && followOnUse && t - commandedTime > 0.5f) {
    cancelRotate = false;
    orderedMove = false;
    commandedTime = t;
    if (attackFinished && !turning)
      if (engine::Node* p = playerNode()) StartTurn(p->position(), 10, 2, false);
    // An order line is held back for two seconds after a joke starts, though the order itself
    // still takes effect.
    const bool jokeDone = jokeFx.empty() || t > jokePlaying + 2.0f;
    auto speak = [&](const std::string& a, const std::string& b) {
      if ((a.empty() && b.empty()) || !jokeDone) return;
      PlayVoiceLine(random.Value() > 0.5f ? a : b, -1, true);
    };
    if (!followPlayer) {
      speak(followFx1, followFx2);
      followPlayer = true;
    } else {
      speak(stayFx1, stayFx2);
      startPosition = node().position();
      followPlayer = false;
    }
  }
  if (!jokeFx.empty() && factionNum == 1 && followOnUse) {
    if (jokeCount == 0) talkedTime = t;
    // Uses less than half a second apart add up. With jokeActivate at 3 the fourth one tells the
    // joke; a longer pause resets the count to 0.
    if (t >= talkedTime + 0.5f) {
      jokeCount = 0;
    } else {
      talkedTime = t;
      if (++jokeCount > jokeActivate) {
        PlayVoiceLine(!jokeFx2.empty() && random.Value() <= 0.5f ? jokeFx2 : jokeFx, -1, true);
        jokePlaying = t;
        jokeCount = 0;
      }
    }
  }
}

// Only records the order; the movement steps act on startPosition later.
void AI::GoToPosition(const engine::Vec3& position, bool runToPos) {
  cancelRotate = true;
  orderedMove = runToPos;
  startPosition = position;
}
