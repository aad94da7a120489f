/*
 * Bakes a mesh collider's geometry into one scaled triangle mesh and hands it to the physics as a
 * shape. A mesh given through SetMesh takes precedence over the reflected lists; without one, the
 * vertex and triangle lists are copied and the boxes are appended as triangles. The result is
 * cached for a single scale, so MakeShape bakes again only after a scale change or after
 * RebuildMesh has dropped the cache. Code that edits the lists at run time therefore has to call
 * RebuildMesh.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

LONGSHOT_COMPONENT(MeshCollider);

namespace {

// Twelve outward-facing triangles (front side: (b - a) x (c - a)).
void AppendBox(TriangleMesh& mesh, const MeshColliderBox& box) {
  const Quat q = EulerDegrees(box.rotation);
  // The absolute value makes a negative size give the same box as a positive one.
  const Vec3 h = glm::abs(box.size) * 0.5f;
  const uint32_t base = uint32_t(mesh.vertices.size());
  // Bits 0, 1 and 2 of i choose the sign on x, y and z, so corner 5 is (+x, -y, +z). The face
  // table below relies on this numbering.
  for (int i = 0; i < 8; ++i) {
    Vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    mesh.vertices.push_back(box.center + q * corner);
  }
  // Each face as four corner indices around it; the winding is fixed below.
  static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    Vec3 faceCenter(0);
    for (int k : f) faceCenter += mesh.vertices[base + k];
    faceCenter *= 0.25f;
    Vec3 outward = faceCenter - box.center;
    for (int tri = 0; tri < 2; ++tri) {
      uint32_t a = base + f[0], b = base + f[1 + tri], c = base + f[2 + tri];
      Vec3 n = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
      // A normal that points back toward the centre means the triangle is wound inward; swapping
      // two corners turns it round.
      if (glm::dot(n, outward) < 0) std::swap(b, c);
      mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
  }
}

}  // namespace

void MeshColliderBox::Reflect(FieldVisitor& v) {
  v.Field("center", center);
  v.Field("size", size);
  v.Field("rotation", rotation);
}

void MeshCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("vertices", vertices);
  v.Field("triangles", triangles);
  v.Field("boxes", boxes);
}

void MeshCollider::SetMesh(std::shared_ptr<const TriangleMesh> mesh) {
  external_ = std::move(mesh);
  RebuildMesh();
}

void MeshCollider::RebuildMesh() {
  baked_.reset();
  MarkShapeChanged();
}

ShapeDesc MeshCollider::MakeShape(const Vec3& scale) const { return ShapeDesc::Mesh(BakedMesh(scale)); }

std::shared_ptr<const TriangleMesh> MeshCollider::BakedMesh(const Vec3& scale) const {
  if (baked_ && bakedScale_ == scale) return baked_;
  auto mesh = std::make_shared<TriangleMesh>();
  if (external_) {
    *mesh = *external_;
  } else {
    mesh->vertices = vertices;
    int dropped = 0;
    // With seven entries the loop runs for i = 0 and 3, and the one entry left over is reported
    // below.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
      int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
      int n = int(vertices.size());
      if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
        ++dropped;
        continue;
      }
      mesh->indices.insert(mesh->indices.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
    }
    if (dropped > 0 || triangles.size() % 3 != 0)
      Log::Warning("<color=red>MeshCollider:</color> on " + node().Path() + " " + std::to_string(dropped) +
                   " triangle(s) with a vertex index out of range, and " + std::to_string(triangles.size() % 3) +
                   " leftover index(es); skipped");
    for (const MeshColliderBox& box : boxes) AppendBox(*mesh, box);
  }
  if (mesh->indices.empty())
    Log::Warning("<color=red>MeshCollider:</color> on " + node().Path() +
                 " has no triangles; it collides as a small box");
  // Scaling follows the boxes' rotation, so an uneven scale skews a rotated box. It works on a
  // copy, which leaves a shared external mesh untouched.
  for (Vec3& v : mesh->vertices) v *= scale;
  baked_ = std::move(mesh);
  bakedScale_ = scale;
  return baked_;
}

ShapeFields MeshCollider::CurrentShapeFields() const {
  // The mesh itself changes only through RebuildMesh/SetMesh, which mark it.
  ShapeFields f;
  f.center = center;
  return f;
}

}  // namespace engine
