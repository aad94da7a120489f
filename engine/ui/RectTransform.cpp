#include "engine/ui/RectTransform.h"

#include "engine/core/ComponentRegistry.h"

namespace engine {

LONGSHOT_COMPONENT(RectTransform);

void RectTransform::Reflect(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
  v.Field("pivot", pivot);
  v.Field("anchoredPosition", anchoredPosition);
  v.Field("sizeDelta", sizeDelta);
}

}  // namespace engine
