/*
 * Awake switches the node off on platforms without touch and otherwise leaves it alone.
 */
#include "engine/input/TouchOnly.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/input/Platform.h"

namespace engine {

LONGSHOT_COMPONENT(TouchOnly);

void TouchOnly::Awake() {
  if (!IsTouchPlatform()) node().SetActive(false);
}

}  // namespace engine
