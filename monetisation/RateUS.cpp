/*
 * Tells the pressed button by its node name: "Rate" hides the prompt, stores the preference and
 * opens the store page, "Later" hides it, and another name or a null node changes nothing.
 */
#include "monetisation/RateUS.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "contracts/PrefKeys.h"
#include "monetisation/StorePage.h"

LONGSHOT_COMPONENT(RateUS);

void RateUS::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void RateUS::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Rate") {
    node().SetActive(false);
    PrefKeys::RateUs.Set(1);
    StorePage::Open(StorePage::kOwnPackage);
  } else if (name == "Later") {
    node().SetActive(false);
  }
}
