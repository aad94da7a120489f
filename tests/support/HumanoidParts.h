#pragma once
// The generated soldier's ragdoll parts as plain bodies: its bones (left at
// -X) with the soldier prefab's shapes and masses, for ragdoll tests and the
// ragdoll benchmark, which need the joints and shapes without the game's
// soldier components.
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace testsupport {

struct HumanoidPart {
  const char* name;
  const char* parent;
  engine::Vec3 head;  // bind position in the body's space
  engine::Vec3 size;  // box; x == 0: a sphere of radius size.y
  engine::Vec3 center;
  float mass;
};

inline const HumanoidPart kHumanoidParts[] = {
    {"Hips", nullptr, {0, 0.98f, 0}, {0.34f, 0.24f, 0.22f}, {0, -0.02f, 0}, 8},
    {"Chest", "Hips", {0, 1.30f, 0}, {0.38f, 0.40f, 0.24f}, {0, 0.04f, 0}, 8},
    {"Head", "Chest", {0, 1.60f, 0.01f}, {0.2f, 0.25f, 0.22f}, {0, 0.11f, 0.01f}, 4},
    {"UpperArm.L", "Chest", {-0.21f, 1.45f, 0}, {0.11f, 0.30f, 0.11f}, {-0.01f, -0.15f, 0}, 3},
    {"LowerArm.L", "UpperArm.L", {-0.23f, 1.16f, 0}, {0.09f, 0.34f, 0.09f}, {0, -0.17f, 0}, 2.5f},
    {"UpperArm.R", "Chest", {0.21f, 1.45f, 0}, {0.11f, 0.30f, 0.11f}, {0.01f, -0.15f, 0}, 3},
    {"LowerArm.R", "UpperArm.R", {0.23f, 1.16f, 0}, {0.09f, 0.34f, 0.09f}, {0, -0.17f, 0}, 2.5f},
    {"UpperLeg.L", "Hips", {-0.10f, 0.94f, 0}, {0.15f, 0.43f, 0.15f}, {0, -0.215f, 0}, 6},
    {"LowerLeg.L", "UpperLeg.L", {-0.10f, 0.51f, 0.01f}, {0.12f, 0.48f, 0.14f}, {0, -0.23f, 0.02f}, 4},
    {"UpperLeg.R", "Hips", {0.10f, 0.94f, 0}, {0.15f, 0.43f, 0.15f}, {0, -0.215f, 0}, 6},
    {"LowerLeg.R", "UpperLeg.R", {0.10f, 0.51f, 0.01f}, {0.12f, 0.48f, 0.14f}, {0, -0.23f, 0.02f}, 4},
};

// Makes the parts under `holder` (each under its parent part), placed in
// the bind pose of a body standing at `root`: kinematic, as while alive.
inline void AddHumanoidParts(engine::Scene& scene, const engine::Node& root, engine::Node& holder, int layer) {
  std::vector<engine::Node*> made;
  for (const HumanoidPart& p : kHumanoidParts) {
    engine::Node* parent = &holder;
    for (engine::Node* m : made)
      if (p.parent && m->name() == p.parent) parent = m;
    engine::Node* n = scene.CreateNode(p.name, parent);
    n->layer = layer;
    n->SetPositionAndRotation(root.TransformPoint(p.head), root.rotation());
    if (p.size.x == 0) {
      auto* s = n->AddComponent<engine::SphereCollider>();
      s->radius = p.size.y;
      s->center = p.center;
    } else {
      auto* b = n->AddComponent<engine::BoxCollider>();
      b->size = p.size;
      b->center = p.center;
    }
    auto* rb = n->AddComponent<engine::RigidBody>();
    rb->mass = p.mass;
    rb->isKinematic = true;
    made.push_back(n);
  }
}

}  // namespace testsupport
