#pragma once
// Marks a panel that covers play while it is shown (pause, mission results,
// a confirmation): the app frees the pointer and keeps the player's input
// from the game while any of the active scene's modal panels is active.
#include "engine/core/Component.h"

namespace engine {

class Scene;

class ModalPanel : public Component {
  LONGSHOT_COMPONENT_TYPE(ModalPanel)
 public:
  void OnEnable() override;
  void OnDisable() override;

  static bool AnyShown(const Scene& scene);
  // Shown modal panels of the scene other than `except`'s.
  static bool AnyShownBesides(const Scene& scene, const Node* except);
};

}  // namespace engine
