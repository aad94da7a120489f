#pragma once
// Static triangle geometry. Content gives it as triangles (`vertices` plus
// three `triangles` indices each, in the node's space) and/or as a list of
// boxes, both baked into one mesh; code may hand over a mesh directly. A
// mesh collider never moves by simulation: on a dynamic rigid body it stays
// static, with a warning.
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

struct MeshColliderBox {
  Vec3 center{0};
  Vec3 size{1};
  Vec3 rotation{0};  // Euler degrees
  void Reflect(FieldVisitor& v);
};

class MeshCollider : public Collider {
  LONGSHOT_COMPONENT_TYPE(MeshCollider)
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
  std::vector<MeshColliderBox> boxes;

  void Reflect(FieldVisitor& v) override;
  ShapeDesc MakeShape(const Vec3& scale) const override;
  ShapeFields CurrentShapeFields() const override;

  // Replaces the geometry with a mesh built elsewhere (node space, unscaled).
  void SetMesh(std::shared_ptr<const TriangleMesh> mesh);
  // Call after editing vertices, triangles or boxes at run time.
  void RebuildMesh();

 private:
  std::shared_ptr<const TriangleMesh> BakedMesh(const Vec3& scale) const;
  std::shared_ptr<const TriangleMesh> external_;
  mutable std::shared_ptr<const TriangleMesh> baked_;
  mutable Vec3 bakedScale_{0};
};

}  // namespace engine
