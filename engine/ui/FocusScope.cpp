/*
 * Exposes the scope's two node references to field visitors; suspended is not among them.
 */
#include "engine/ui/FocusScope.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(FocusScope);

void FocusScope::Reflect(FieldVisitor& v) {
  v.Field("firstSelected", firstSelected);
  v.Field("cancelButton", cancelButton);
}

}  // namespace engine
