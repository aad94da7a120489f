/*
 * Answers the exit panel's buttons: the OnClick message carries the clicked node, whose name
 * decides what happens.
 */
#include "flow/GameExit.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

LONGSHOT_COMPONENT(GameExit);

void GameExit::Reflect(engine::FieldVisitor& v) { v.Field("mainMenu", mainMenu); }

void GameExit::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void GameExit::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Yes") {
    engine::TheEngine().Quit();
  } else if (name == "No") {
    node().SetActive(false);
    // mainMenu may be unset; the panel still hides, and nothing takes its place.
    if (mainMenu) mainMenu->SetActive(true);
  }
}
