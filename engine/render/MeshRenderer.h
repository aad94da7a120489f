#pragma once
// Draws a mesh with a material, both named by resource ("Meshes/Soldier_Body",
// "Materials/Uniform_Desert"). Game code swaps `material` to re-dress a mesh
// (the mission's random soldier uniforms).
#include <string>

#include "engine/core/Component.h"

namespace engine {

class MeshRenderer : public Component {
  LONGSHOT_COMPONENT_TYPE(MeshRenderer)
 public:
  std::string mesh;
  std::string material;

  void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
