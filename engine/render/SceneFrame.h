#pragma once
// The 3D part of a frame as plain data, built on the CPU from the scene's
// render components: per camera a pass with its matrices, the visible mesh
// renderers grouped into instanced batches (one per mesh, material and set
// of lights reaching it; opaque ones first, nearest first, so the depth test
// spares a software rasteriser the shading of what is hidden; transparent
// ones farthest first), the lights and fog, and the
// camera-facing particle and decal quads. The GL backend only uploads and
// draws what is here, so the cost of a frame's bookkeeping can be measured
// and tested without a GL context.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/AmbientOcclusionMap.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NormalMapLookup.h"
#include "engine/render/Picture.h"
#include "engine/render/StaticLod.h"

namespace engine {

class Scene;
class Light;
class MeshRenderer;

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
  // The pass's point and spot lights that reach some instance of the batch
  // (bit i: the pass's light i); the others are not summed for its pixels.
  uint32_t lightMask = 0;
  const Picture* normalMap = nullptr;  // null: lit by the mesh's own normals
  // Under the pass's camera (the weapon in hand): the baked sky light is
  // one value for it, from where the camera stands, not a lookup per pixel.
  bool carried = false;
};

struct SkinnedMeshLod;

// One skinned part, drawn alone with its model's joint matrices (the
// frame's `joints` from firstJoint on).
struct SkinnedBatch {
  const SkinnedMeshLod* lod;
  const Material* material;
  const Picture* texture;  // null: untextured
  Mat4 model;
  Vec4 color;
  uint32_t firstJoint, jointCount;
  uint32_t lightMask = 0;  // as a mesh batch's
  const Picture* normalMap = nullptr;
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
  float cloudCover = 0.45f;  // 0 clear sky .. 1 overcast
  const Picture* clouds = nullptr;  // the sky's cloud density; none: a clear sky
  float time = 0;            // game seconds, for scrolling materials and drifting clouds
};

// The sun's shadow map of the scene's static geometry. Drawing it costs a
// software renderer a frame's worth of work, so the backend draws it only
// when `version` changes (a scene loaded, a caster appeared or went) and
// reads the kept map with one sample on every other frame. Casters are
// listed only on the frames that need them.
struct FrameShadow {
  bool enabled = false;
  uint64_t version = 0;
  Mat4 viewProjection{1};
  float normalOffset = 0.1f;  // metres along the surface normal before the lookup, against acne
  std::vector<MeshBatch> casters;
  std::vector<InstanceData> instances;
};

// The baked sky light of the static geometry (AmbientOcclusionMap): built
// on the CPU when the scene's casters change, like the shadow map, and
// uploaded by the backend when `version` changes.
struct FrameAmbientOcclusion {
  bool enabled = false;
  uint64_t version = 0;
  const AmbientOcclusionMap* map = nullptr;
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
  uint32_t firstSkinned = 0, skinnedCount = 0;
};

struct SceneFrame {
  FrameLook look;
  FrameShadow shadow;
  FrameAmbientOcclusion ambientOcclusion;
  std::vector<CameraPass> passes;
  std::vector<MeshBatch> batches;
  std::vector<InstanceData> instances;
  std::vector<WorldVertex> quadVertices;
  std::vector<uint32_t> quadIndices;
  std::vector<QuadBatch> quadBatches;
  std::vector<SkinnedBatch> skinned;
  std::vector<Mat4> joints;
  // Counted while building: what the backend will draw.
  int drawCalls = 0;
  size_t triangles = 0;
  int culled = 0;
  int distant = 0;  // renderers past their draw distance
  int dropped = 0;  // renderers the triangle budget left out

  void Clear();
};

class SceneFrameBuilder {
 public:
  SceneFrameBuilder(MaterialLibrary& materials, MeshLibrary& meshes, PictureLibrary& pictures);
  // `aspectScreen` is the screen the cameras' viewports divide.
  void Build(const Scene& scene, float alpha, SceneFrame& out);
  // What the graphics preset allows: point and spot lights summed for one
  // object (up to kMaxLights; those nearest the camera first) and whether
  // the sun's shadow is drawn at all, and whether the baked sky light is.
  void SetLimits(int maxLights, bool shadows, bool ambientOcclusion = true);
  // Whether batches carry their material's normal map (loaded on first use).
  void SetNormalMaps(bool on) { normalMaps_.SetEnabled(on); }
  // The preset's opaque triangles per frame (0: no limit) and the share of
  // the content's detail distances it keeps (below 1: detail goes sooner,
  // the soldiers' coarser levels come sooner too).
  void SetDetailLimits(size_t triangleBudget, float distanceScale);
  // The share of the frame's height the scene is drawn at. Soldiers' levels
  // of detail follow their height in the scene's own pixels: drawn at half
  // the height, a soldier covers half as many rows, and the finer level's
  // extra triangles would fall between them.
  void SetSceneScale(float scale);

 private:
  struct Item {
    uint64_t key;
    const MeshData* mesh;
    const Material* material;
    InstanceData instance;
    // Distance from the camera to the bounding sphere (0 inside it); for
    // transparent items its negative, so both sort in drawing order.
    float depth = 0;
    float distance = 0;      // to the centre, as the reference view sees it
    bool droppable = false;  // far enough into its draw distance for the budget to leave it out
  };
  void BuildPass(const Scene& scene, const Camera& camera, float alpha, SceneFrame& out);
  void BuildShadow(const Scene& scene, bool enabled, uint32_t layers, SceneFrame& out);
  void BuildAmbientOcclusion(const Scene& scene, bool enabled, uint32_t layers, SceneFrame& out);
  void BakeAmbientOcclusion(const Scene& scene, uint32_t layers);
  void Resolve(MeshRenderer& r);
  // The mesh the pass draws for `r` at `distance` (effective), or null past
  // its draw distance.
  const MeshData* DetailMesh(MeshRenderer& r, float distance);
  // Leaves out droppable opaque items, farthest first, while the frame's
  // opaque triangles exceed the budget.
  void KeepToBudget(SceneFrame& out, size_t passOpaque);
  // Whether `r` is part of the kept sun shadow map and the baked sky light:
  // static, opaque and casting.
  bool CastsShadow(MeshRenderer& r, const Scene& scene, uint32_t layers);
  uint64_t CasterSignature(const Scene& scene, uint32_t layers);
  void AddParticles(const Scene& scene, const CameraPass& pass, uint32_t layerBits, SceneFrame& out);
  void AddDecals(const Scene& scene, uint32_t layerBits, SceneFrame& out);
  void PickLights(const Scene& scene, CameraPass& pass);
  // The pass's lights whose range touches the sphere, at most maxLights_.
  uint32_t LightsReaching(const FrameLights& lights, const Vec3& centre, float radius) const;
  void AddSkinned(const Scene& scene, CameraPass& pass, uint32_t layerBits, SceneFrame& out);
  void AddQuad(SceneFrame& out, const Picture& tex, bool additive, bool decal, const Vec3 corners[4], const Color& c);

  MaterialLibrary& materials_;
  MeshLibrary& meshes_;
  PictureLibrary& pictures_;
  NormalMapLookup normalMaps_{pictures_};
  struct LightCandidate {
    float distance;
    Light* light;
  };
  std::vector<Item> items_;
  struct Ordered {
    bool transparent;
    bool cutout;  // after the other opaque batches: its discards stop early depth rejection
    float depth;
    uint32_t seq;  // keeps equal depths in batch order without a stable sort's buffer
    MeshBatch batch;
  };
  std::vector<Ordered> ordered_;
  std::vector<LightCandidate> lightCandidates_;
  std::vector<Camera*> cameras_;
  int maxLights_ = kMaxLights;
  size_t triangleBudget_ = 0;
  float detailScale_ = 1;
  float sceneScale_ = 1;
  size_t frameOpaque_ = 0;  // opaque triangles of this frame's earlier passes
  std::vector<StaticLod::Candidate> budgetCandidates_;
  std::vector<uint32_t> budgetDropped_;
  bool shadowsAllowed_ = true;
  bool cloudsLooked_ = false;
  const Picture* clouds_ = nullptr;
  bool castersWalked_ = false;
  uint64_t castersQuick_ = 0;      // the registry's version, the scene and the layers at the last walk
  uint64_t castersSignature_ = 0;  // the casters themselves
  uint64_t shadowSignature_ = 0;   // the casters and the sun
  uint64_t shadowVersion_ = 0;
  Mat4 shadowViewProjection_{1};
  bool aoAllowed_ = true;
  uint64_t aoSignature_ = 0, aoVersion_ = 0;
  AmbientOcclusionMap aoMap_;
  // Skinned models whose joints are already in this pass's frame data.
  std::vector<std::pair<const void*, uint32_t>> paletteOffsets_;
};

}  // namespace engine
