/*
 * Turns a scene's enabled cameras, meshes, lights, decals and particles into flat lists of passes,
 * batches and instances. Build clears the output, takes the look from the settings, prepares
 * shadow and sky light, then makes one pass per camera. A pass picks lights, culls, chooses
 * detail, trims to the triangle budget, sorts by a packed key and merges equal keys into instanced
 * batches. The item list is scratch shared by the shadow and the passes, and the opaque triangle
 * count runs on from pass to pass, so these steps cannot run side by side on one builder.
 */
#include "engine/render/SceneFrame.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"

namespace engine {

namespace {

// Under a body, an animated rig or a camera it moves (a shell, a dropped
// rifle, a soldier's gun and its flash, the gun in hand): the kept map would
// keep its shadow where it was, and a flash shown and hidden would redraw it.
bool Moves(const Node& n) {
  for (const Node* p = &n; p; p = p->parent())
    if (p->GetComponent<Animator>() || p->GetComponent<Camera>() || p->GetComponentByTypeName("RigidBody")) return true;
  return false;
}

// Clamped before scaling so that out-of-range colours do not wrap: 0.5 gives 127.5 and rounds to
// 128, 1.7 gives 255.
uint8_t Byte(float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

// The six clip planes of a view-projection matrix, made from sums and differences of its rows; glm
// indexes by column first, hence m[column][row]. A point is on the inner side of a plane when
// dot(normal, point) + w is not negative.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    // With unit normals the dot product in Sphere is a distance in world units, which can be
    // compared with a radius.
    for (auto& p : planes) p /= glm::length(Vec3(p));
  }
  // Rejects a sphere only when it lies wholly behind one plane. One outside near a corner may
  // still pass, which costs a draw but loses nothing visible.
  bool Sphere(const Vec3& c, float r) const {
    for (const auto& p : planes)
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
  }
};

bool Carries(const Node& camera, const Node& n) {
  // Starts at the parent, so the camera's own node does not count as carried.
  for (const Node* p = n.parent(); p; p = p->parent())
    if (p == &camera) return true;
  return false;
}

// The range is checked before the shift, since shifting 32 bits by a negative amount or by 32 and
// more is undefined. Bits 0x3 let layers 0 and 1 through.
bool InMask(uint32_t bits, int layer) { return layer >= 0 && layer < 32 && ((bits >> layer) & 1u); }

// The scene's sun: its strongest directional light.
Light* FindSun(const Scene& scene) {
  Light* best = nullptr;
  // Below zero, so that a black directional light, strength 0, is still taken as the sun and the
  // default one does not replace it.
  float bestStrength = -1;
  for (Light* l : RenderRegistry::Get().lights.items()) {
    if (&l->scene() != &scene || !l->isActiveAndEnabled() || l->intensity <= 0 || l->type != LightType::Directional)
      continue;
    const float strength = l->intensity * (l->color.r + l->color.g + l->color.b);
    // Strictly greater: of equally strong lights the first in the registry stays the sun.
    if (strength > bestStrength) {
      bestStrength = strength;
      best = l;
    }
  }
  return best;
}

// A scene without a sun is an unfinished one, not a night level (those set
// a dim light): light it from high in the south-west so its shapes still read.
constexpr const char* kCloudPicture = "Textures/Clouds";

const Vec3 kDefaultSunDirection = glm::normalize(Vec3(0.35f, -1.0f, 0.45f));

}  // namespace

// Empties lists and counters only. Build resets the look itself, and BuildShadow sets the shadow's
// flag, and its version and matrix while the shadow is enabled.
void SceneFrame::Clear() {
  passes.clear();
  batches.clear();
  instances.clear();
  quadVertices.clear();
  quadIndices.clear();
  quadBatches.clear();
  shadow.casters.clear();
  shadow.instances.clear();
  skinned.clear();
  joints.clear();
  drawCalls = 0;
  triangles = 0;
  culled = 0;
  distant = 0;
  dropped = 0;
}

SceneFrameBuilder::SceneFrameBuilder(MaterialLibrary& materials, MeshLibrary& meshes, PictureLibrary& pictures)
    : materials_(materials), meshes_(meshes), pictures_(pictures) {}

void SceneFrameBuilder::Build(const Scene& scene, float alpha, SceneFrame& out) {
  out.Clear();
  const RenderRegistry& reg = RenderRegistry::Get();
  // Back to the defaults first, so a scene without enabled settings does not keep the look of the
  // one built before it.
  out.look = FrameLook{};
  const RenderSettings* settings = nullptr;
  for (RenderSettings* s : reg.settings.items()) {
    if (&s->scene() != &scene || !s->isActiveAndEnabled()) continue;
    FrameLook& l = out.look;
    l.fog = s->fog;
    l.fogMode = int(s->fogMode);
    l.fogColor = s->fogColor;
    l.fogDensity = s->fogDensity;
    l.fogStart = s->fogStartDistance;
    l.fogEnd = s->fogEndDistance;
    l.ambientSky = s->ambientSkyColor;
    l.ambientGround = s->ambientGroundColor;
    l.skyTop = s->skyTopColor;
    l.skyHorizon = s->skyHorizonColor;
    l.cloudCover = std::clamp(s->cloudCover, 0.0f, 1.0f);
    settings = s;
    break;
  }
  // The picture is looked for once per builder; if it is missing, later frames do not ask again.
  if (!cloudsLooked_) {
    cloudsLooked_ = true;
    if (pictures_.Has(kCloudPicture)) clouds_ = &pictures_.Get(kCloudPicture);
  }
  if (out.look.cloudCover > 0) out.look.clouds = clouds_;
  // Wrapped to an hour in double precision before it is narrowed, because a float's steps grow
  // coarser as the clock runs on. 3725 seconds become 125.
  if (Engine* e = Engine::Current()) out.look.time = float(std::fmod(e->clock().time, 3600.0));
  // Without settings the sun's shadow is on and layers 0 and 1 cast it, the same as
  // RenderSettings' own defaults.
  BuildShadow(scene, shadowsAllowed_ && (settings ? settings->shadows : true), settings ? settings->shadowLayers.bits : 0x3u, out);
  BuildAmbientOcclusion(scene, aoAllowed_, settings ? settings->shadowLayers.bits : 0x3u, out);
  cameras_.clear();
  for (Camera* c : reg.cameras.items())
    if (&c->scene() == &scene && c->isActiveAndEnabled()) cameras_.push_back(c);
  // A stable insertion sort: a frame has a camera or two, and std::stable_sort
  // would take a buffer from the heap every frame.
  const auto byDepth = [](Camera* a, Camera* b) { return a->depth < b->depth; };
  // Each round finds the place of *it in the sorted front part and rotates it in. upper_bound
  // lands behind equal depths, so those cameras keep their registry order: depths 1, 0, 1 become
  // 0, 1, 1 with the two ones unswapped.
  for (auto it = cameras_.begin(); it != cameras_.end(); ++it)
    std::rotate(std::upper_bound(cameras_.begin(), it, *it, byDepth), it, it + 1);
  // Reset per frame and not per pass: the cameras share one triangle budget, and a later pass gets
  // what the earlier ones left.
  frameOpaque_ = 0;
  for (Camera* c : cameras_) BuildPass(scene, *c, alpha, out);
}

void SceneFrameBuilder::SetLimits(int maxLights, bool shadows, bool ambientOcclusion) {
  maxLights_ = std::clamp(maxLights, 0, kMaxLights);
  shadowsAllowed_ = shadows;
  aoAllowed_ = ambientOcclusion;
}

void SceneFrameBuilder::SetDetailLimits(size_t triangleBudget, float distanceScale) {
  triangleBudget_ = triangleBudget;
  // BuildPass divides distances by this, so zero, tiny and non-finite values become 1. A scale of
  // 0.75 makes something 30 away count as 40 away, and it loses detail sooner.
  detailScale_ = std::isfinite(distanceScale) && distanceScale > 0.01f ? distanceScale : 1.0f;
}

void SceneFrameBuilder::SetSceneScale(float scale) {
  // Values above 1 are capped at 1; tiny, negative and non-finite ones fall back to 1 as well.
  sceneScale_ = std::isfinite(scale) && scale > 0.01f ? std::min(scale, 1.0f) : 1.0f;
}

// Looks the renderer's names up in the libraries and keeps the results on the component, so an
// unchanged renderer costs a few comparisons per frame. A changed name, or another builder, looks
// them up again. The kept pointers refer to the libraries' own objects.
void SceneFrameBuilder::Resolve(MeshRenderer& r) {
  if (r.resolvedBy_ == this && r.resolvedMeshName_ == r.mesh && r.resolvedMaterialName_ == r.material &&
      r.resolvedLodName_ == r.lodMesh)
    return;
  // Cleared first, so a renderer whose lodMesh was emptied or cannot be loaded does not go on
  // using the previous one.
  r.resolvedLod_ = nullptr;
  if (!r.lodMesh.empty()) {
    const MeshData& lod = meshes_.Get(r.lodMesh);
    if (lod.standIn)
      Log::Warning("<color=red>MeshRenderer:</color> " + r.node().Path() + ": lodMesh \"" + r.lodMesh +
                   "\" cannot be loaded; drawing the full mesh at every distance");
    else
      r.resolvedLod_ = &lod;
  }
  // Stored after a failed load too, which keeps the warning above from being repeated each frame.
  r.resolvedLodName_ = r.lodMesh;
  r.resolvedMesh_ = &meshes_.Get(r.mesh);
  r.resolvedMaterial_ = &materials_.Get(r.material);
  r.resolvedMeshName_ = r.mesh;
  r.resolvedMaterialName_ = r.material;
  r.resolvedBy_ = this;
}

// The material is resolved only for renderers that pass the cheaper checks. A true result means
// that Resolve has run, which BuildShadow relies on when it reads the resolved mesh and material.
bool SceneFrameBuilder::CastsShadow(MeshRenderer& r, const Scene& scene, uint32_t layers) {
  if (&r.scene() != &scene || !r.castShadows || !r.isActiveAndEnabled() || !InMask(layers, r.node().layer) ||
      r.mesh.empty() || r.color.a < 1 || Moves(r.node()))
    return false;
  Resolve(r);
  const Material& mat = *static_cast<const Material*>(r.resolvedMaterial_);
  return !mat.transparent && !mat.unlit && mat.Albedo().a >= 1;
}

// The identity of the static casters both the kept shadow map and the
// baked sky light are made from. They are walked again only when a
// renderer joined or left since the last look (their flags are read then),
// or the scene or the layers changed; otherwise the last walk holds.
uint64_t SceneFrameBuilder::CasterSignature(const Scene& scene, uint32_t layers) {
  const auto mixer = [](uint64_t& h, uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  const RenderRegistry& reg = RenderRegistry::Get();
  uint64_t quick = 1469598103934665603ull ^ uint64_t(reinterpret_cast<uintptr_t>(&scene));
  mixer(quick, reg.meshRenderers.version());
  mixer(quick, layers);
  // The flag is needed because castersQuick_ means nothing until the first walk has been made.
  if (castersWalked_ && quick == castersQuick_) return castersSignature_;
  castersWalked_ = true;
  castersQuick_ = quick;
  // Made of the casters' addresses, not their contents: moving a caster, or changing its material
  // while it stays a caster, leaves the signature as it is.
  uint64_t sig = 1469598103934665603ull ^ uint64_t(reinterpret_cast<uintptr_t>(&scene));
  for (MeshRenderer* r : reg.meshRenderers.items())
    if (CastsShadow(*r, scene, layers)) mixer(sig, uint64_t(reinterpret_cast<uintptr_t>(r)));
  mixer(sig, layers);
  castersSignature_ = sig;
  return sig;
}

// While the casters and the sun are unchanged this only hands out the kept version and matrix.
// Otherwise it raises the version, batches the casters by mesh and fits an orthographic view round
// them.
void SceneFrameBuilder::BuildShadow(const Scene& scene, bool enabled, uint32_t layers, SceneFrame& out) {
  FrameShadow& sh = out.shadow;
  sh.enabled = enabled;
  sh.casters.clear();
  sh.instances.clear();
  if (!enabled) return;
  Light* sun = FindSun(scene);
  const Vec3 sunDir = sun ? glm::normalize(sun->node().forward()) : kDefaultSunDirection;
  // The casters are static, so their identity and the sun say whether the
  // kept map still holds; nothing here looks at transforms.
  const uint64_t sun3 = uint64_t(std::lround(sunDir.x * 1000)) * 73856093u ^
                        uint64_t(std::lround(sunDir.y * 1000)) * 19349663u ^
                        uint64_t(std::lround(sunDir.z * 1000)) * 83492791u;
  // The sun's direction counts in thousandths, so tiny turns do not renew the map: 0.3501 and
  // 0.3504 both give 350.
  const uint64_t sig = (CasterSignature(scene, layers) ^ sun3) * 1099511628211ull;
  // Version 0 means that no map has been set up yet. On a match the caster lists stay empty, so
  // empty lists under an already seen version mean unchanged, not that nothing casts.
  if (shadowVersion_ != 0 && sig == shadowSignature_) {
    sh.version = shadowVersion_;
    sh.viewProjection = shadowViewProjection_;
    return;
  }
  shadowSignature_ = sig;
  ++shadowVersion_;

  items_.clear();
  // Inverted on purpose, so the first caster sets both corners.
  Vec3 lo(1e30f), hi(-1e30f);
  for (MeshRenderer* r : RenderRegistry::Get().meshRenderers.items()) {
    if (!CastsShadow(*r, scene, layers)) continue;
    const MeshData& mesh = *static_cast<const MeshData*>(r->resolvedMesh_);
    const Material& mat = *static_cast<const Material*>(r->resolvedMaterial_);
    // A fixed 1 instead of the frame's alpha, since the map outlives this frame.
    const Mat4 model = r->DrawMatrix(1);
    const Vec3 centre = Vec3(model * Vec4(mesh.Center(), 1));
    // The largest of the three axis scales keeps the sphere round a mesh stretched unevenly:
    // scales 1, 3 and 2 turn a radius of 2 into 6.
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float radius = mesh.Radius() * scale;
    // A single non-finite bound would spoil the box for the other casters, so such a renderer is
    // left out.
    if (!std::isfinite(radius) || !std::isfinite(centre.x + centre.y + centre.z)) continue;
    lo = glm::min(lo, centre - Vec3(radius));
    hi = glm::max(hi, centre + Vec3(radius));
    // A cutout caster needs its own texture's holes, so its material splits
    // the batch; solid ones share a batch per mesh whatever they wear.
    const bool cutout = mat.cutout && !mat.texture.empty();
    // The mesh id fills the low half of the key and the cutout material's id the high half: mesh 5
    // has key 5 when solid, and 2 * 2^32 + 5 in cutout material 2.
    items_.push_back({uint64_t(mesh.id) | (cutout ? uint64_t(mat.id) << 32 : 0), &mesh, &mat, {model, Vec4(1)}});
  }
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
  for (size_t i = 0; i < items_.size();) {
    size_t j = i;
    // Equal keys are neighbours after the sort, so a batch is just a start and a count in the
    // shared instance list. A solid batch may mix materials and records the first one.
    MeshBatch b{items_[i].mesh, items_[i].material, nullptr, uint32_t(sh.instances.size()), 0};
    if (b.material->cutout && !b.material->texture.empty()) b.texture = &pictures_.Get(b.material->texture);
    while (j < items_.size() && items_[j].key == items_[i].key) sh.instances.push_back(items_[j++].instance);
    b.instanceCount = uint32_t(j - i);
    sh.casters.push_back(b);
    i = j;
  }
  // Without casters the corners are still inverted at 1e30; a small box round the origin keeps the
  // matrices finite.
  if (items_.empty()) {
    lo = Vec3(-1);
    hi = Vec3(1);
  }
  // An orthographic box along the sun that holds every caster.
  const Vec3 centre = (lo + hi) * 0.5f;
  // Half the box's diagonal, plus a margin, puts the eye outside the box whatever side the sun
  // shines from.
  const float reach = glm::length(hi - lo) * 0.5f + 1;
  // lookAt breaks down when up is parallel to the view, so a nearly vertical sun uses z instead of
  // y.
  const Vec3 up = std::abs(sunDir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAt(centre - sunDir * reach, centre, up);
  Vec3 vlo(1e30f), vhi(-1e30f);
  // The three bits of c choose low or high on x, y and z: 5, binary 101, is high x, low y, high z.
  for (int c = 0; c < 8; ++c) {
    const Vec3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
    const Vec3 v = Vec3(view * Vec4(corner, 1));
    vlo = glm::min(vlo, v);
    vhi = glm::max(vhi, v);
  }
  // View space looks down negative z, so the nearest corner has the greatest z. With z from -12 to
  // -2 the planes are at 1 and 13, a margin of 1 at either end.
  const Mat4 proj = glm::ortho(vlo.x, vhi.x, vlo.y, vhi.y, -vhi.z - 1, -vlo.z + 1);
  shadowViewProjection_ = proj * view;
  sh.version = shadowVersion_;
  sh.viewProjection = shadowViewProjection_;
}

void SceneFrameBuilder::BuildPass(const Scene& scene, const Camera& camera, float alpha, SceneFrame& out) {
  CameraPass pass;
  pass.view = camera.ViewMatrix();
  pass.projection = camera.ProjectionMatrix();
  pass.viewProjection = pass.projection * pass.view;
  pass.position = camera.node().position();
  pass.clear = camera.clearFlags;
  pass.background = camera.backgroundColor;
  pass.viewport = camera.rect;
  // Needs pass.position, set above; the mesh loop below needs the lights picked here.
  PickLights(scene, pass);
  const uint32_t mask = camera.cullingMask.bits;
  const Frustum frustum(pass.viewProjection);
  // Soldiers first: their triangles count against the budget, and only
  // static detail gives way to it.
  const size_t beforeSkinned = out.triangles;
  AddSkinned(scene, pass, mask, out);
  size_t passOpaque = out.triangles - beforeSkinned;

  items_.clear();
  for (MeshRenderer* r : RenderRegistry::Get().meshRenderers.items()) {
    if (&r->scene() != &scene || !r->isActiveAndEnabled() || !InMask(mask, r->node().layer) || r->mesh.empty())
      continue;
    Resolve(*r);
    const MeshData& full = *static_cast<const MeshData*>(r->resolvedMesh_);
    const Material& mat = *static_cast<const Material*>(r->resolvedMaterial_);
    const Mat4 model = r->DrawMatrix(alpha);
    const Vec3 centre = Vec3(model * Vec4(full.Center(), 1));
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    // Tested with the full mesh's bounds before any detail is chosen, so a renderer out of view
    // keeps its last detail state.
    if (!frustum.Sphere(centre, full.Radius() * scale)) {
      ++out.culled;
      continue;
    }
    // In a perspective matrix this element is 1 / tan(half the vertical field of view): about 1.73
    // at 60 degrees and 5.67 at 20, so it tells how far the camera is zoomed in.
    const float distance =
        StaticLod::EffectiveDistance(glm::length(centre - pass.position), pass.projection[1][1]) / detailScale_;
    const MeshData* picked = DetailMesh(*r, distance);
    if (!picked) {
      ++out.distant;
      continue;
    }
    const MeshData& mesh = *picked;
    const Color albedo = mat.Albedo();
    const Color& tint = r->color;
    // A tint alone can make an opaque material blend, so the renderer's colour counts as much as
    // the material.
    const bool transparent = mat.transparent || tint.a < 1;
    const bool cutout = !transparent && mat.cutout && !mat.texture.empty();
    const uint32_t lights = mat.unlit ? 0 : LightsReaching(pass.lights, centre, mesh.Radius() * scale);
    // Transparent last, cutout before them, then by material and mesh; the
    // light set splits a batch only where a light reaches some of its
    // instances.
    // What the camera carries (the weapon in hand) takes the baked sky
    // light as one value, never mixed into a batch of the world's.
    const bool carried = Carries(camera.node(), r->node());
    // From the top: bit 63 transparent, 62 cutout, 61 to 40 material, 39 carried, 38 to 8 mesh, 7
    // to 0 the light set. The batching loop reads these bits back, so a change of layout must be
    // made there and in KeepToBudget too.
    const uint64_t key = (uint64_t(transparent) << 63) | (uint64_t(cutout) << 62) |
                         (uint64_t(mat.id & 0x3FFFFFu) << 40) | (uint64_t(carried) << 39) |
                         (uint64_t(mesh.id & 0x7FFFFFFFu) << 8) | lights;
    // Measured to the near side of the bounding sphere, and 0 with the camera inside it.
    // Transparent items store it negated, so one ascending sort puts them farthest first: 10 and 4
    // become -10 and -4.
    const float depth = std::max(glm::length(centre - pass.position) - mesh.Radius() * scale, 0.0f);
    items_.push_back({key, &mesh, &mat,
                      {model, Vec4(albedo.r * tint.r, albedo.g * tint.g, albedo.b * tint.b, albedo.a * tint.a)},
                      transparent ? -depth : depth, distance,
                      r->drawDistance > 0 && distance > r->drawDistance * StaticLod::kBudgetReach});
    if (!transparent) passOpaque += mesh.triangleCount();
  }
  // Has to run before sorting and batching, while dropping an item still means just removing it
  // from the list.
  KeepToBudget(out, passOpaque);
  std::sort(items_.begin(), items_.end(),
            [](const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.depth < b.depth; });

  // Batches in drawing order: each by its first instance, the nearest of
  // an opaque batch and the farthest of a transparent one.
  ordered_.clear();
  for (size_t i = 0; i < items_.size();) {
    size_t j = i;
    MeshBatch b{items_[i].mesh, items_[i].material, nullptr, uint32_t(out.instances.size()), 0,
                uint32_t(items_[i].key & 0xFFu)};
    if (!b.material->texture.empty()) b.texture = &pictures_.Get(b.material->texture);
    b.normalMap = normalMaps_.For(*b.material);
    b.carried = ((items_[i].key >> 39) & 1u) != 0;
    while (j < items_.size() && items_[j].key == items_[i].key) out.instances.push_back(items_[j++].instance);
    b.instanceCount = uint32_t(j - i);
    const bool transparent = (items_[i].key >> 63) != 0;
    const bool cutout = ((items_[i].key >> 62) & 1u) != 0;
    ordered_.push_back({transparent, cutout, items_[i].depth, uint32_t(ordered_.size()), b});
    out.triangles += b.mesh->triangleCount() * b.instanceCount;
    ++out.drawCalls;
    i = j;
  }
  // Solid batches, then cutout, then transparent, each group by depth. The sequence number settles
  // ties, because std::sort may otherwise swap batches of equal depth.
  std::sort(ordered_.begin(), ordered_.end(), [](const Ordered& a, const Ordered& b) {
    if (a.transparent != b.transparent) return b.transparent;
    if (a.cutout != b.cutout) return b.cutout;
    return a.depth != b.depth ? a.depth < b.depth : a.seq < b.seq;
  });
  // The batch list is shared by the frame's passes, so each pass notes where its own share starts
  // and how long it is.
  pass.firstBatch = uint32_t(out.batches.size());
  for (const Ordered& o : ordered_) out.batches.push_back(o.batch);
  pass.batchCount = uint32_t(out.batches.size()) - pass.firstBatch;

  pass.firstQuadBatch = uint32_t(out.quadBatches.size());
  AddDecals(scene, mask, out);
  AddParticles(scene, pass, mask, out);
  pass.quadBatchCount = uint32_t(out.quadBatches.size()) - pass.firstQuadBatch;
  out.drawCalls += int(pass.quadBatchCount);
  if (pass.clear == CameraClear::Skybox) ++out.drawCalls;
  out.passes.push_back(pass);
}

// Null tells BuildPass to leave the renderer out. The last choice goes into Pick and the new one
// replaces it, so it carries over between calls. Pick is told whether a reduced mesh exists, since
// answering Reduced without one would also return null.
const MeshData* SceneFrameBuilder::DetailMesh(MeshRenderer& r, float distance) {
  const MeshData& full = *static_cast<const MeshData*>(r.resolvedMesh_);
  if (r.lodDistance <= 0 && r.drawDistance <= 0) return &full;
  const auto* lod = static_cast<const MeshData*>(r.resolvedLod_);
  r.detail_ = StaticLod::Pick(distance, r.lodDistance, r.drawDistance, lod != nullptr, r.detail_);
  switch (r.detail_) {
    case StaticDetail::Hidden: return nullptr;
    case StaticDetail::Reduced: return lod;
    case StaticDetail::Full: break;
  }
  return &full;
}

// Counts this pass on top of the earlier ones. With a budget of 30000, 20000 already used and
// 14000 in this pass, Drop is asked to remove 4000. If the candidates do not add up to that, the
// frame stays over budget and frameOpaque_ records the real total.
void SceneFrameBuilder::KeepToBudget(SceneFrame& out, size_t passOpaque) {
  const size_t total = frameOpaque_ + passOpaque;
  if (triangleBudget_ == 0 || total <= triangleBudget_) {
    frameOpaque_ = total;
    return;
  }
  budgetCandidates_.clear();
  budgetDropped_.clear();
  for (uint32_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    // Transparent items were not counted in passOpaque, so dropping one would not bring the total
    // down.
    if (it.droppable && (it.key >> 63) == 0) budgetCandidates_.push_back({it.distance, it.mesh->triangleCount(), i});
  }
  const size_t removed = StaticLod::Drop(budgetCandidates_, total - triangleBudget_, budgetDropped_);
  frameOpaque_ = total - removed;
  out.dropped += int(budgetDropped_.size());
  // Marked first and erased together, because the dropped indices refer to the list as it stands
  // now.
  for (uint32_t i : budgetDropped_) items_[i].mesh = nullptr;
  items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Item& it) { return it.mesh == nullptr; }),
               items_.end());
}

void SceneFrameBuilder::PickLights(const Scene& scene, CameraPass& pass) {
  auto& others = lightCandidates_;
  others.clear();
  if (Light* sun = FindSun(scene)) {
    pass.lights.sunDirection = glm::normalize(sun->node().forward());
    pass.lights.sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
  } else {
    pass.lights.sunDirection = kDefaultSunDirection;
    pass.lights.sunColor = Vec3(0.85f, 0.82f, 0.76f);
  }
  for (Light* l : RenderRegistry::Get().lights.items()) {
    if (&l->scene() != &scene || !l->isActiveAndEnabled() || l->intensity <= 0 || l->type == LightType::Directional)
      continue;
    // Distance to the edge of the light's range, negative when the camera is within it. A light 20
    // away with range 15 scores 5 and goes before one 10 away with range 2, which scores 8.
    const float d = glm::length(l->node().position() - pass.position) - l->range;
    others.push_back({d, l});
  }
  std::sort(others.begin(), others.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  FrameLights& fl = pass.lights;
  // The sun is already set, so a limit of 0 turns off point and spot lights only.
  if (maxLights_ == 0) return;
  for (const auto& c : others) {
    // Filled up to the array size and not to maxLights_, which limits each object separately in
    // LightsReaching.
    if (fl.count >= kMaxLights) break;
    Light& l = *c.light;
    const int i = fl.count++;
    fl.position[i] = Vec4(l.node().position(), std::max(l.range, 0.01f));
    // The fourth component is a flag, 1 for a spot light and 0 for a point light.
    fl.color[i] = Vec4(Vec3(l.color.r, l.color.g, l.color.b) * l.intensity, l.type == LightType::Spot ? 1 : 0);
    // Stores the cosine of half the cone angle, to compare with a dot product: 90 degrees give cos
    // 45, about 0.707.
    fl.spot[i] = Vec4(glm::normalize(l.node().forward()), std::cos(glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f)));
  }
}

// Returns a bit per light whose range touches the sphere; lights 0 and 2 give 5. The list is
// ordered by nearness to the camera, so past the limit it is the lights farther from the camera
// that are left out, not those farther from the object.
uint32_t SceneFrameBuilder::LightsReaching(const FrameLights& lights, const Vec3& centre, float radius) const {
  uint32_t mask = 0;
  int taken = 0;
  for (int i = 0; i < lights.count && taken < maxLights_; ++i) {
    const float reach = lights.position[i].w + radius;
    const Vec3 d = Vec3(lights.position[i]) - centre;
    if (glm::dot(d, d) > reach * reach) continue;
    mask |= 1u << i;
    ++taken;
  }
  return mask;
}

void SceneFrameBuilder::AddQuad(SceneFrame& out, const Picture& tex, bool additive, bool decal, const Vec3 corners[4],
                                const Color& c) {
  // Only the last batch is considered for merging, which keeps the quads in the order they were
  // added.
  if (out.quadBatches.empty() || out.quadBatches.back().texture != &tex || out.quadBatches.back().additive != additive ||
      out.quadBatches.back().decal != decal)
    out.quadBatches.push_back({&tex, additive, decal, uint32_t(out.quadIndices.size()), 0});
  // Matches corners given as bottom left, bottom right, top right, top left, with v running
  // downwards.
  static const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  const uint32_t base = uint32_t(out.quadVertices.size());
  for (int i = 0; i < 4; ++i)
    out.quadVertices.push_back({corners[i], uv[i], Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
  out.quadIndices.insert(out.quadIndices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  out.quadBatches.back().indexCount += 6;
  out.triangles += 2;
}

void SceneFrameBuilder::AddDecals(const Scene& scene, uint32_t mask, SceneFrame& out) {
  for (Decal* d : RenderRegistry::Get().decals.items()) {
    if (&d->scene() != &scene || !d->isActiveAndEnabled() || !InMask(mask, d->node().layer)) continue;
    const Node& n = d->node();
    const Quat q = n.rotation();
    // Lifted slightly along its facing direction, so it does not fight for depth with the surface
    // it lies on.
    const Vec3 p = n.position() + Forward(q) * 0.005f;
    const Vec3 r = Right(q) * (d->size.x * 0.5f), u = Up(q) * (d->size.y * 0.5f);
    const Vec3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
    AddQuad(out, d->sprite.empty() ? pictures_.White() : pictures_.Get(d->sprite, &d->node()), false, true, corners, d->color);
  }
}

void SceneFrameBuilder::AddParticles(const Scene& scene, const CameraPass& pass, uint32_t mask, SceneFrame& out) {
  // Billboards face the camera: its right and up in world space are the
  // first two rows of the view matrix.
  const Vec3 right(pass.view[0][0], pass.view[1][0], pass.view[2][0]);
  const Vec3 up(pass.view[0][1], pass.view[1][1], pass.view[2][1]);
  for (ParticleEmitter* e : RenderRegistry::Get().emitters.items()) {
    if (&e->scene() != &scene || !e->isActiveAndEnabled() || e->particleCount() == 0 ||
        !InMask(mask, e->node().layer))
      continue;
    const Picture& tex = e->sprite.empty() ? pictures_.SoftDot() : pictures_.Get(e->sprite, &e->node());
    for (const auto& p : e->particles()) {
      // Clamped so that a particle past its lifetime holds the end size and colour instead of
      // running beyond them.
      const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
      // Half the blended size, as corners are offset from the centre: from 1 to 3 at half its
      // life, the size is 2 and s is 1.
      const float s = (e->startSize + (e->endSize - e->startSize) * t) * 0.5f;
      const Color c{e->startColor.r + (e->endColor.r - e->startColor.r) * t,
                    e->startColor.g + (e->endColor.g - e->startColor.g) * t,
                    e->startColor.b + (e->endColor.b - e->startColor.b) * t,
                    e->startColor.a + (e->endColor.a - e->startColor.a) * t};
      const Vec3 corners[4] = {p.position - right * s - up * s, p.position + right * s - up * s,
                               p.position + right * s + up * s, p.position - right * s + up * s};
      AddQuad(out, tex, e->additive, false, corners, c);
    }
  }
}

}  // namespace engine
