/*
 * Keeps one clamped pitch angle that mouse input and recoil messages both add to, and writes it to
 * the node's local rotation in Update.
 */
#include "player/camerarotate.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"

LONGSHOT_COMPONENT(camerarotate);

void camerarotate::Reflect(engine::FieldVisitor& v) {
  v.Field("sensitivity", sensitivity);
  v.Field("minimumY", minimumY);
  v.Field("maximumY", maximumY);
  v.Field("pitch", pitch);
}

void camerarotate::Awake() {
  OnMessage("dorecoil", [this](const engine::MessageArg& a) {
    // A value of 10 in a 0.02 second frame adds 0.02 * 10 * 20 = 4 degrees.
    pitch = std::clamp(pitch + engine::Time().deltaTime * engine::ArgFloat(a) * 20, minimumY, maximumY);
  });
}

void camerarotate::Update() {
  const auto* in = engine::Engine::Current()->Service<engine::InputSystem>();
  if (in) pitch = std::clamp(pitch + in->GetAxis("Mouse Y") * sensitivity, minimumY, maximumY);
  // The axis is negative X, so a positive pitch looks up.
  node().SetLocalRotation(glm::angleAxis(glm::radians(pitch), engine::Vec3(-1, 0, 0)));
}
