#pragma once
// A picture laid flat on a surface: bullet holes, blood splats, scorch
// marks. The node sits on the surface with its forward (+Z) along the
// surface normal; the decal is a quad of `size` metres facing that way,
// drawn just in front of the surface.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Decal : public Component {
  LONGSHOT_COMPONENT_TYPE(Decal)
 public:
  std::string sprite = "Graphics/Decals/BulletHole";
  Color color{1, 1, 1, 1};
  Vec2 size{0.15f, 0.15f};

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
