#include "engine/render/MeshRenderer.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(MeshRenderer);

void MeshRenderer::Reflect(FieldVisitor& v) {
  v.Field("mesh", mesh);
  v.Field("material", material);
}

}  // namespace engine
