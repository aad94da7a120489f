#pragma once
// The 3D part of a frame as plain data, built on the CPU from the scene's
// render components: per camera a pass with its matrices, the visible mesh
// renderers grouped into instanced batches (one per mesh and material,
// opaque first, sorted by material then mesh), the lights and fog, and the
// camera-facing particle and decal quads. The GL backend only uploads and
// draws what is here, so the cost of a frame's bookkeeping can be measured
// and tested without a GL context.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Picture.h"

namespace engine {

class Scene;
class Light;

struct InstanceData {
  Mat4 model;
  Vec4 color;
};

struct MeshBatch {
  const MeshData* mesh;
  const Material* material;
  const Picture* texture;  // null: untextured
  uint32_t firstInstance;
  uint32_t instanceCount;
};

struct WorldVertex {
  Vec3 position;
  Vec2 uv;
  uint8_t r, g, b, a;
};

struct QuadBatch {
  const Picture* texture;
  bool additive;
  bool decal;  // drawn with a depth offset onto its surface
  uint32_t firstIndex;
  uint32_t indexCount;
};

constexpr int kMaxLights = 8;

struct FrameLights {
  Vec3 sunDirection{0, -1, 0};  // the way the light travels
  Vec3 sunColor{0};             // colour times intensity; zero: no sun
  int count = 0;
  Vec4 position[kMaxLights];  // xyz, w = range
  Vec4 color[kMaxLights];     // rgb times intensity, w = 1 for spot
  Vec4 spot[kMaxLights];      // direction, w = cosine of the half angle
};

struct FrameLook {
  bool fog = false;
  int fogMode = 2;
  Color fogColor;
  float fogDensity = 0.01f, fogStart = 0, fogEnd = 300;
  Color ambientSky{0.45f, 0.50f, 0.58f, 1}, ambientGround{0.22f, 0.20f, 0.18f, 1};
  Color skyTop{0.24f, 0.42f, 0.70f, 1}, skyHorizon{0.72f, 0.80f, 0.88f, 1};
};

struct CameraPass {
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 position{0};
  CameraClear clear = CameraClear::Skybox;
  Color background;
  Vec4 viewport{0, 0, 1, 1};
  FrameLights lights;
  uint32_t firstBatch = 0, batchCount = 0;
  uint32_t firstQuadBatch = 0, quadBatchCount = 0;
};

struct SceneFrame {
  FrameLook look;
  std::vector<CameraPass> passes;
  std::vector<MeshBatch> batches;
  std::vector<InstanceData> instances;
  std::vector<WorldVertex> quadVertices;
  std::vector<uint32_t> quadIndices;
  std::vector<QuadBatch> quadBatches;
  // Counted while building: what the backend will draw.
  int drawCalls = 0;
  size_t triangles = 0;
  int culled = 0;

  void Clear();
};

class SceneFrameBuilder {
 public:
  SceneFrameBuilder(MaterialLibrary& materials, MeshLibrary& meshes, PictureLibrary& pictures);
  // `aspectScreen` is the screen the cameras' viewports divide.
  void Build(const Scene& scene, float alpha, SceneFrame& out);

 private:
  struct Item {
    uint64_t key;
    const MeshData* mesh;
    const Material* material;
    InstanceData instance;
  };
  void BuildPass(const Scene& scene, const Camera& camera, float alpha, SceneFrame& out);
  void AddParticles(const Scene& scene, const CameraPass& pass, uint32_t layerBits, SceneFrame& out);
  void AddDecals(const Scene& scene, uint32_t layerBits, SceneFrame& out);
  void PickLights(const Scene& scene, CameraPass& pass);
  void AddQuad(SceneFrame& out, const Picture& tex, bool additive, bool decal, const Vec3 corners[4], const Color& c);

  MaterialLibrary& materials_;
  MeshLibrary& meshes_;
  PictureLibrary& pictures_;
  struct LightCandidate {
    float distance;
    Light* light;
  };
  std::vector<Item> items_;
  std::vector<LightCandidate> lightCandidates_;
  std::vector<Camera*> cameras_;
};

}  // namespace engine
