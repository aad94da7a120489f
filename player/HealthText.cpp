/*
 * Turns the health number set from outside into the string of the Text component on the same node,
 * and keeps the last raw value to notice the next change.
 */
#include "player/HealthText.h"

#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

LONGSHOT_COMPONENT(HealthText);

void HealthText::Reflect(engine::FieldVisitor& v) {
  v.Field("healthGui", healthGui);
  v.Field("oldHealthGui", oldHealthGui);
  v.Field("textColor", textColor);
  v.Field("showNegativeHP", showNegativeHP);
}

void HealthText::Update() {
  if (healthGui == oldHealthGui) return;
  if (auto* t = node().GetComponent<engine::Text>()) {
    // The senders pass whole numbers; print them without a fraction.
    const float shown = (healthGui < 0 && !showNegativeHP) ? 0 : healthGui;
    t->text = "Health : " + std::to_string(long(std::lround(shown)));
  }
  // Stored even when the node has no Text, and before any clamping to zero.
  oldHealthGui = healthGui;
}
