/*
 * Hands a playercontroller inside the trigger the line it climbs along. Start works out the
 * direction from the two end nodes and keeps the node's rotation. Enter and stay reports share one
 * path, which finds the point of the line at the player's height and writes it into the controller
 * with the direction and facing. The exit report clears climbladder again.
 */
#include "player/Ladder1.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "player/playercontroller.h"

LONGSHOT_COMPONENT(Ladder1);

void Ladder1::Reflect(engine::FieldVisitor& v) {
  v.Field("test", test);
  v.Field("direction", direction);
  v.Field("ladderTop", ladderTop);
  v.Field("ladderBottom", ladderBottom);
  v.Field("wantedLadderposition", wantedLadderposition);
  v.Field("lengthDiagonal", lengthDiagonal);
}

void Ladder1::Start() {
  myrotation = node().rotation();
  if (!ladderTop || !ladderBottom) {
    engine::Log::Error("<color=red>Ladder1:</color> " + node().Path() +
                       " needs ladderTop and ladderBottom; it climbs straight up from its own position.");
    return;
  }
  const engine::Vec3 d = ladderTop->position() - ladderBottom->position();
  // Ends that practically coincide have no direction to normalize, so the field keeps its value.
  if (glm::length(d) > 1e-5f) direction = glm::normalize(d);
}

void Ladder1::OnTriggerEnter(engine::Collider& other) { OnTriggerStay(other); }

void Ladder1::OnTriggerStay(engine::Collider& other) {
  if (other.node().tag != "Player") {
    test = false;
    return;
  }
  auto* pc = other.node().GetComponent<playercontroller>();
  if (!pc) return;  // a "Player" without this controller gets no ladder data
  const engine::Vec3 b = ladderBottom ? ladderBottom->position() : node().position();
  // With no top node the line is one direction vector long. The default (0,1,0) gives no
  // horizontal run and so takes the upright branch below.
  const engine::Vec3 t = ladderTop ? ladderTop->position() : b + direction;
  const float y = other.node().position().y;
  test = true;
  ControllerY = y;
  delta = t - b;
  lengthDiagonal = std::sqrt(delta.x * delta.x + delta.z * delta.z);
  // Both tested values are divisors below.
  if (lengthDiagonal != 0 && t.y != b.y) {
    // Horizontal run grows in proportion to height. With b at (0,0,0), t at (3,4,0) and y = 2,
    // lengthB is 3 * 2 / 4 = 1.5 and wantedX is 1.5. The height isn't clamped, so beyond either
    // end the line simply continues.
    lengthB = lengthDiagonal * (y - b.y) / (t.y - b.y);
    wantedX = b.x + delta.x * lengthB / lengthDiagonal;
    wantedZ = b.z + delta.z * lengthB / lengthDiagonal;
  } else {
    // Upright (or, degenerate, level): the line stands on the bottom.
    wantedX = b.x;
    wantedZ = b.z;
  }
  wantedLadderposition = engine::Vec3(wantedX, y, wantedZ);
  pc->climbdirection = direction;
  pc->climbladder = true;
  pc->ladderposition = wantedLadderposition;
  pc->ladderforward = -node().forward();
  pc->ladderRotation = myrotation;
}

void Ladder1::OnTriggerExit(engine::Collider& other) {
  if (other.node().tag == "Player")
    if (auto* pc = other.node().GetComponent<playercontroller>()) pc->climbladder = false;
  test = false;
}
