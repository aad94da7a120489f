/*
 * Gives the player's components shared colours, a float clock, a null-tolerant way to switch
 * nodes, a scene search and one wording for missing HUD references.
 */
#pragma once
// Small helpers the player's parts share.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace playersupport {

inline constexpr engine::Color kYellow{1, 0.92f, 0.016f, 1};
inline constexpr engine::Color kRed{1, 0, 0, 1};
inline constexpr engine::Color kBlack{0, 0, 0, 1};

// Narrowed to float to match the float time stamps it is compared with.
inline float Now() { return float(engine::Time().time); }

inline void SetActive(const engine::Ref<engine::Node>& n, bool active) {
  if (n) n->SetActive(active);
}

// Goes through the roots in order and returns the first match, or null if no root has one.
template <class T>
T* FindInScene(const engine::Scene& scene) {
  for (int i = 0; i < scene.rootCount(); ++i)
    if (T* t = scene.root(i)->GetComponentInChildren<T>(true)) return t;
  return nullptr;
}

inline void MissingReference(const char* what) {
  engine::Log::Error(std::string("<color=red>FPSPlayer:</color> no ") + what +
                     " set on the player; the part of the HUD it drives stays off.");
}

}  // namespace playersupport
