#include "engine/ui/ModalPanel.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(ModalPanel);

namespace {
// Enabled panels of every scene; scenes disable their components when
// unloaded, so nothing here outlives its node.
std::vector<ModalPanel*>& Shown() {
  static std::vector<ModalPanel*> shown;
  return shown;
}
}  // namespace

void ModalPanel::OnEnable() {
  auto& s = Shown();
  if (std::find(s.begin(), s.end(), this) == s.end()) s.push_back(this);
}

void ModalPanel::OnDisable() { std::erase(Shown(), this); }

bool ModalPanel::AnyShown(const Scene& scene) { return AnyShownBesides(scene, nullptr); }

bool ModalPanel::AnyShownBesides(const Scene& scene, const Node* except) {
  for (const ModalPanel* p : Shown())
    if (&p->scene() == &scene && &p->node() != except && p->isActiveAndEnabled()) return true;
  return false;
}

}  // namespace engine
