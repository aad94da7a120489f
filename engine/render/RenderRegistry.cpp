/*
 * Holds the one process-wide registry, built on the first call.
 */
#include "engine/render/RenderRegistry.h"

namespace engine {

RenderRegistry& RenderRegistry::Get() {
  static RenderRegistry registry;
  return registry;
}

}  // namespace engine
