// glTF 2.0 through tinygltf. glTF is right-handed with +Y up and +Z forward;
// the engine is left-handed with the same up and forward, so every position,
// rotation and matrix is mirrored along X on the way in and triangle winding
// is reversed to stay counter-clockwise from outside.
#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/anim/ModelAsset.h"

namespace engine {

namespace {

// Its own inverse, which is why MirrorM can use it on both sides.
const Mat4 kMirror = glm::scale(Mat4(1), Vec3(-1, 1, 1));

Vec3 MirrorV(const Vec3& v) { return Vec3(-v.x, v.y, v.z); }
// Mirroring X keeps the turn about X and reverses the turns about Y and Z: +90 degrees about Y
// becomes -90.
Quat MirrorQ(const Quat& q) { return Quat(q.w, q.x, -q.y, -q.z); }
// Takes a matrix between glTF spaces to the same mapping between mirrored ones: the right-hand
// mirror undoes the input's, the left-hand one mirrors the result.
Mat4 MirrorM(const Mat4& m) { return kMirror * m * kMirror; }

// Reads an accessor as floats, `comps` per element, applying normalisation
// of integer types; false when the accessor is out of range or malformed.
bool ReadFloats(const tinygltf::Model& m, int index, int comps, std::vector<float>& out) {
  if (index < 0 || index >= int(m.accessors.size())) return false;
  const tinygltf::Accessor& a = m.accessors[size_t(index)];
  if (a.bufferView < 0 || a.bufferView >= int(m.bufferViews.size())) return false;
  const tinygltf::BufferView& view = m.bufferViews[size_t(a.bufferView)];
  if (view.buffer < 0 || view.buffer >= int(m.buffers.size())) return false;
  const tinygltf::Buffer& buf = m.buffers[size_t(view.buffer)];
  const int have = tinygltf::GetNumComponentsInType(uint32_t(a.type));
  const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
  if (have <= 0 || size <= 0) return false;
  // A stride of 0 means tightly packed elements, so three floats step by 12 bytes.
  const size_t stride = view.byteStride ? view.byteStride : size_t(have * size);
  const size_t begin = view.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a whole stride: 10 elements of 12 bytes at
  // stride 32 end at begin + 300.
  if (a.count > 0 && begin + stride * (a.count - 1) + size_t(have * size) > buf.data.size()) return false;
  if (begin + stride * (a.count ? a.count - 1 : 0) > view.byteOffset + view.byteLength) return false;
  // Zero-filled, so when the file has fewer components than asked for, the rest stay 0; surplus
  // ones are skipped by the loop below.
  out.assign(a.count * size_t(comps), 0.0f);
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = buf.data.data() + begin + stride * i;
    for (int c = 0; c < std::min(comps, have); ++c) {
      const unsigned char* q = p + c * size;
      float v = 0;
      switch (a.componentType) {
        // Copied bytewise because the data need not be aligned for the type.
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, q, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = float(*q) / (a.normalized ? 255.0f : 1.0f); break;
        case TINYGLTF_COMPONENT_TYPE_BYTE: v = float(int8_t(*q)) / (a.normalized ? 127.0f : 1.0f); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, q, 2);
          v = float(s) / (a.normalized ? 65535.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
          int16_t s;
          std::memcpy(&s, q, 2);
          v = float(s) / (a.normalized ? 32767.0f : 1.0f);
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t s;
          std::memcpy(&s, q, 4);
          v = float(s);
          break;
        }
        default: return false;
      }
      out[i * size_t(comps) + size_t(c)] = v;
    }
  }
  return true;
}

// Accepts only plain integer accessors. The 8- and 16-bit ones go through ReadFloats, since a
// float holds every value up to 65535 exactly.
bool ReadIndices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out) {
  std::vector<float> f;
  const tinygltf::Accessor* a = index >= 0 && index < int(m.accessors.size()) ? &m.accessors[size_t(index)] : nullptr;
  if (!a || a->componentType == TINYGLTF_COMPONENT_TYPE_FLOAT || a->normalized) return false;
  if (a->componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
    // Floats cannot hold every 32-bit index: read these directly.
    const tinygltf::BufferView& view = m.bufferViews.at(size_t(a->bufferView));
    const tinygltf::Buffer& buf = m.buffers.at(size_t(view.buffer));
    const size_t begin = view.byteOffset + a->byteOffset, stride = view.byteStride ? view.byteStride : 4;
    if (a->count && begin + stride * (a->count - 1) + 4 > buf.data.size()) return false;
    out.resize(a->count);
    for (size_t i = 0; i < a->count; ++i) std::memcpy(&out[i], buf.data.data() + begin + stride * i, 4);
    return true;
  }
  if (!ReadFloats(m, index, 1, f)) return false;
  out.resize(f.size());
  for (size_t i = 0; i < f.size(); ++i) out[i] = uint32_t(f[i]);
  return true;
}

// A full matrix takes precedence over separate parts; both sides are column-major, so it is copied
// in order. Otherwise the result is translation * rotation * scale, and a part the node lacks
// counts as identity. glTF stores quaternions as x, y, z, w while the Quat constructor takes w
// first, hence index 3 leading.
Mat4 LocalMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = float(n.matrix[size_t(i)]);
    return m;
  }
  Mat4 m(1);
  if (n.translation.size() == 3)
    m = glm::translate(m, Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
  if (n.rotation.size() == 4)
    m *= glm::mat4_cast(Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
  if (n.scale.size() == 3) m = glm::scale(m, Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
  return m;
}

// When the matrix cannot be split, for instance because a scale of 0 makes it singular, the
// translation is kept and rotation and scale fall back to identity.
void Decompose(const Mat4& m, Vec3& t, Quat& r, Vec3& s) {
  Vec3 skew;
  Vec4 persp;
  if (!glm::decompose(m, s, r, t, skew, persp)) {
    t = Vec3(m[3]);
    r = Quat(1, 0, 0, 0);
    s = Vec3(1);
  }
  r = glm::normalize(r);
}

// Splits "Body_LOD2" into "Body" and 2.
std::pair<std::string, int> LodName(const std::string& name) {
  const auto at = name.rfind("_LOD");
  // No marker, or nothing after it, means the whole name is the part and the level is 0; so does a
  // suffix that is not all digits, as in "Body_LOD2b".
  if (at == std::string::npos || at + 4 >= name.size()) return {name, 0};
  for (size_t i = at + 4; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return {name, 0};
  // For "Body_LOD2" the marker is at 4, so the name is the first 4 characters and the level is
  // read from position 8.
  return {name.substr(0, at), std::stoi(name.substr(at + 4))};
}

// Integers are tested before numbers in general, because IsNumber also accepts them and would turn
// 3 into 3.0f. Arrays, objects and null give a default argument.
MessageArg ArgOf(const tinygltf::Value& v) {
  if (v.IsBool()) return v.Get<bool>();
  if (v.IsInt()) return v.Get<int>();
  if (v.IsNumber()) return float(v.GetNumberAsDouble());
  if (v.IsString()) return v.Get<std::string>();
  return {};
}

// The state of one load. Globals must run first, since the rest reads parentOf and global;
// Skeleton comes next, as Meshes and Clips need jointOfNode and out.joints. The references must
// outlive the struct.
struct Loader {
  const tinygltf::Model& m;
  const std::string& file;
  ModelAsset& out;
  std::string* error;
  std::vector<int> parentOf;     // node -> parent node
  std::vector<Mat4> global;      // node -> global matrix (glTF space)
  std::vector<int> jointOfNode;  // node -> skeleton index or -1

  // Returns false so that callers can report and leave in one statement; the message is dropped
  // when the caller passed no error string.
  bool Fail(const std::string& what) {
    if (error) *error = file + ": " + what;
    return false;
  }

  // Inverts the child lists into parentOf, then multiplies local matrices down from the roots.
  // Nodes may come in any order in the file, so each matrix is computed on demand, parent first,
  // and kept.
  void Globals() {
    parentOf.assign(m.nodes.size(), -1);
    for (size_t i = 0; i < m.nodes.size(); ++i)
      for (int c : m.nodes[i].children)
        if (c >= 0 && c < int(m.nodes.size())) parentOf[size_t(c)] = int(i);
    global.assign(m.nodes.size(), Mat4(1));
    // 0 is untouched, 1 in progress, 2 done.
    std::vector<int> state(m.nodes.size(), 0);
    std::function<const Mat4&(int)> g = [&](int n) -> const Mat4& {
      if (state[size_t(n)] == 0) {
        state[size_t(n)] = 1;  // a cycle stops here instead of recursing forever
        const int p = parentOf[size_t(n)];
        // A parent still in progress is this node's own descendant; identity stands in for it, so
        // the node is treated as a root.
        global[size_t(n)] = (p >= 0 && state[size_t(p)] != 1 ? g(p) : Mat4(1)) * LocalMatrix(m.nodes[size_t(n)]);
        state[size_t(n)] = 2;
      }
      return global[size_t(n)];
    };
    for (size_t i = 0; i < m.nodes.size(); ++i) g(int(i));
  }

  bool Skeleton() {
    // Filled before the early return, because the later steps index it even when the model has no
    // skin.
    jointOfNode.assign(m.nodes.size(), -1);
    // A model without a skin is valid and simply has no joints.
    if (m.skins.empty()) return true;
    // Only the first skin is used; it is the one skeleton of the asset.
    const tinygltf::Skin& skin = m.skins[0];
    if (int(skin.joints.size()) > ModelAsset::kMaxJoints)
      return Fail("skin \"" + skin.name + "\" has " + std::to_string(skin.joints.size()) + " joints, at most " +
                  std::to_string(ModelAsset::kMaxJoints) + " are supported");
    std::vector<float> ibm;
    if (skin.inverseBindMatrices >= 0 && !ReadFloats(m, skin.inverseBindMatrices, 16, ibm))
      return Fail("skin \"" + skin.name + "\": unreadable inverse bind matrices");
    // Marks all the joints before any is placed, so the parent search below can tell joints from
    // plain nodes in between.
    std::vector<bool> isJoint(m.nodes.size(), false);
    for (int n : skin.joints) {
      if (n < 0 || n >= int(m.nodes.size())) return Fail("skin \"" + skin.name + "\" names a missing node");
      isJoint[size_t(n)] = true;
    }
    // Parents first: depth order keeps a joint after every joint above it.
    std::vector<std::pair<int, int>> order;  // depth, skin slot
    for (size_t s = 0; s < skin.joints.size(); ++s) {
      int depth = 0;
      // Counts every ancestor, joint or not. The cap of 1000 ends the walk if the nodes form a
      // cycle.
      for (int p = parentOf[size_t(skin.joints[s])]; p >= 0 && depth < 1000; p = parentOf[size_t(p)]) ++depth;
      order.push_back({depth, int(s)});
    }
    // Pairs compare by depth, then slot, so joints at equal depth keep the skin's order. Slots
    // with depths 2, 1, 2 come out as 1, 0, 2.
    std::stable_sort(order.begin(), order.end());
    for (auto [depth, slot] : order) {
      const int node = skin.joints[size_t(slot)];
      // The skeleton index is the place in sorted order, not the skin slot. A child finds its
      // parent here because the parent has been placed already.
      jointOfNode[size_t(node)] = int(out.joints.size());
      Joint j;
      j.name = m.nodes[size_t(node)].name.empty() ? "Joint" + std::to_string(slot) : m.nodes[size_t(node)].name;
      int p = parentOf[size_t(node)];
      while (p >= 0 && !isJoint[size_t(p)]) p = parentOf[size_t(p)];
      // The nearest joint above, past any plain nodes; -1 marks a root joint.
      j.parent = p >= 0 ? jointOfNode[size_t(p)] : -1;
      // A root joint takes in the transforms of the non-joint nodes above it.
      const Mat4 local = j.parent >= 0 ? glm::inverse(global[size_t(p)]) * global[size_t(node)] : global[size_t(node)];
      // Mirrored while still a matrix, so position, rotation and scale all come out in engine
      // space.
      Decompose(MirrorM(local), j.position, j.rotation, j.scale);
      // Inverse bind matrices are stored by skin slot, so slot, not the sorted index, picks the 16
      // floats: slot 2 starts at 32. A skin without them takes the nodes' pose in the file as the
      // bind pose.
      Mat4 ib(1);
      if (!ibm.empty()) std::memcpy(glm::value_ptr(ib), &ibm[size_t(slot) * 16], sizeof(float) * 16);
      else ib = glm::inverse(global[size_t(node)]);
      j.inverseBind = MirrorM(ib);
      out.joints.push_back(std::move(j));
    }
    return true;
  }

  // The joint a rigid (unskinned) mesh node moves with: its nearest joint
  // ancestor, or 0.
  int RigidJoint(int node) const {
    for (int p = parentOf[size_t(node)]; p >= 0; p = parentOf[size_t(p)])
      if (jointOfNode[size_t(p)] >= 0) return jointOfNode[size_t(p)];
    // Joint 0 is the first of the shallowest joints; in a model without a skin it is just a
    // placeholder index.
    return 0;
  }

  // Appends one primitive to a level that may already hold others, converting positions, normals
  // and winding to engine space. skinToJoint maps the file's skin slots to skeleton indices, and
  // `where` prefixes error messages.
  bool Primitive(const tinygltf::Primitive& prim, int node, bool skinned, std::vector<int> const& skinToJoint,
                 SkinnedMeshLod& lod, const std::string& where) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true;  // points and lines are not drawn
    // A missing attribute gives -1, which ReadFloats refuses, so optional streams simply read as
    // absent.
    auto attr = [&](const char* name) {
      auto it = prim.attributes.find(name);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<float> pos, nrm, uv, col, jnt, wgt;
    // Positions are the one required stream; their number sets n, and any other stream of a
    // different length is ignored as a whole.
    if (!ReadFloats(m, attr("POSITION"), 3, pos)) return Fail(where + ": no readable POSITION");
    const size_t n = pos.size() / 3;
    const bool hasN = ReadFloats(m, attr("NORMAL"), 3, nrm) && nrm.size() == n * 3;
    const bool hasUV = ReadFloats(m, attr("TEXCOORD_0"), 2, uv) && uv.size() == n * 2;
    int colComps = 4;
    // An RGB stream is read with three components; read as four, its alpha would be filled with 0
    // instead of the 1 set below.
    if (attr("COLOR_0") >= 0 && m.accessors[size_t(attr("COLOR_0"))].type == TINYGLTF_TYPE_VEC3) colComps = 3;
    const bool hasC = ReadFloats(m, attr("COLOR_0"), colComps, col) && col.size() == n * size_t(colComps);
    // Joints and weights count only together; if either is unusable, the vertices fall back to
    // riding one joint.
    const bool hasSkin = skinned && ReadFloats(m, attr("JOINTS_0"), 4, jnt) && ReadFloats(m, attr("WEIGHTS_0"), 4, wgt) &&
                         jnt.size() == n * 4 && wgt.size() == n * 4;
    // Rigid parts are baked into model space at bind time and ride one joint.
    const Mat4 bake = skinned ? Mat4(1) : MirrorM(global[size_t(node)]);
    // A skinned node whose weights are unusable rides joint 0.
    const int rigid = skinned ? 0 : RigidJoint(node);
    // Taken before this primitive's vertices are added, to shift its indices past those already in
    // the level.
    const uint32_t base = uint32_t(lod.vertices.size());
    for (size_t i = 0; i < n; ++i) {
      SkinnedVertex v{};
      // The point is mirrored first and the bake matrix is mirrored too, so the result equals the
      // mirror of the point's glTF model position.
      v.position = Vec3(bake * Vec4(MirrorV(Vec3(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2])), 1));
      const Vec3 nn = hasN ? MirrorV(Vec3(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2])) : Vec3(0, 1, 0);
      v.normal = glm::normalize(glm::mat3(bake) * nn);
      v.uv = hasUV ? Vec2(uv[i * 2], uv[i * 2 + 1]) : Vec2(0);
      v.color = hasC ? Vec4(col[i * size_t(colComps)], col[i * size_t(colComps) + 1], col[i * size_t(colComps) + 2],
                            colComps == 4 ? col[i * 4 + 3] : 1.0f)
                     : Vec4(1);
      float sum = 0;
      for (int k = 0; k < 4; ++k) {
        if (hasSkin) {
          // The file numbers joints by skin slot, and the skeleton was re-sorted: if slot 0 was
          // placed second, a 0 here becomes 1. A slot outside the skin goes to joint 0.
          const int s = int(jnt[i * 4 + size_t(k)]);
          // Fits a byte because Skeleton refuses more than kMaxJoints joints.
          v.joints[k] = uint8_t(s >= 0 && s < int(skinToJoint.size()) ? skinToJoint[size_t(s)] : 0);
          v.weights[k] = std::max(0.0f, wgt[i * 4 + size_t(k)]);
        } else {
          v.joints[k] = uint8_t(k == 0 ? rigid : 0);
          v.weights[k] = k == 0 ? 1.0f : 0.0f;
        }
        sum += v.weights[k];
      }
      // A vertex with no weight at all goes wholly to its first joint, which also avoids dividing
      // by zero below.
      if (sum <= 0) {
        v.weights[0] = 1;
        sum = 1;
      }
      // Restores a sum of 1 after clamping or rounding in the file: 0.5, 0.5, 0.5, 0.5 becomes
      // 0.25 each.
      for (float& w : v.weights) w /= sum;
      lod.vertices.push_back(v);
    }
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      if (!ReadIndices(m, prim.indices, idx)) return Fail(where + ": unreadable indices");
    } else {
      // Without indices the vertices form triangles in the order they are stored.
      idx.resize(n);
      for (size_t i = 0; i < n; ++i) idx[i] = uint32_t(i);
    }
    // An incomplete last triangle is dropped: 7 indices give 2 triangles.
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      // Checked before the base is added; afterwards a bad index could land among another
      // primitive's vertices and go unnoticed.
      if (idx[t] >= n || idx[t + 1] >= n || idx[t + 2] >= n) return Fail(where + ": an index points past the vertices");
      // Swapping the last two corners undoes the flip caused by mirroring: with base 100, 0 1 2
      // becomes 100 102 101.
      lod.indices.insert(lod.indices.end(), {base + idx[t], base + idx[t + 2], base + idx[t + 1]});
    }
    return true;
  }

  // Gathers mesh nodes by part name and level of detail first, then builds the parts, because a
  // part's levels can be spread over the node list.
  bool Meshes() {
    // Indexed by skin slot, as JOINTS_0 is.
    std::vector<int> skinToJoint;
    if (!m.skins.empty())
      for (int node : m.skins[0].joints) skinToJoint.push_back(jointOfNode[size_t(node)]);
    std::map<std::string, std::map<int, SkinnedMeshLod>> lods;
    std::map<std::string, std::pair<std::string, Color>> looks;
    // Part names as first met in the file; the maps alone would order the parts alphabetically.
    std::vector<std::string> order;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
      const tinygltf::Node& node = m.nodes[i];
      if (node.mesh < 0) continue;
      if (node.mesh >= int(m.meshes.size())) return Fail("node \"" + node.name + "\" names a missing mesh");
      const tinygltf::Mesh& mesh = m.meshes[size_t(node.mesh)];
      // The node's name decides the part, and the mesh's name serves only when the node has none.
      const auto [partName, level] = LodName(node.name.empty() ? mesh.name : node.name);
      // Must come before the lookup below, which creates the entry.
      if (!lods.count(partName)) order.push_back(partName);
      // Nodes sharing both name and level are merged into one mesh.
      SkinnedMeshLod& lod = lods[partName][level];
      const bool skinned = node.skin >= 0 && !m.skins.empty();
      for (size_t p = 0; p < mesh.primitives.size(); ++p) {
        const auto& prim = mesh.primitives[p];
        if (!Primitive(prim, int(i), skinned, skinToJoint, lod, "mesh \"" + mesh.name + "\" primitive " + std::to_string(p)))
          return false;
        // The first primitive with a valid material gives the whole part its look; later materials
        // are ignored.
        if (!looks.count(partName) && prim.material >= 0 && prim.material < int(m.materials.size())) {
          const auto& mat = m.materials[size_t(prim.material)];
          const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
          looks[partName] = {mat.name, Color{float(f[0]), float(f[1]), float(f[2]), float(f[3])}};
        }
      }
    }
    for (const std::string& name : order) {
      SkinnedMeshPart part;
      part.name = name;
      if (looks.count(name)) std::tie(part.material, part.color) = looks[name];
      // The inner map is sorted by level, which puts the finest first. Gaps close up: levels 0 and
      // 2 become entries 0 and 1.
      for (auto& [level, lod] : lods[name]) {
        // Needs the vertices, so it is done before the level is moved away.
        lod.influences = JointInfluences(lod.vertices);
        part.lods.push_back(std::move(lod));
      }
      bool first = true;
      // Bounds come from the finest level alone. The first vertex seeds them, so the default
      // origin does not stretch the box; a level without vertices keeps zero bounds.
      for (const SkinnedVertex& v : part.lods.front().vertices) {
        part.boundsMin = first ? v.position : glm::min(part.boundsMin, v.position);
        part.boundsMax = first ? v.position : glm::max(part.boundsMax, v.position);
        first = false;
      }
      out.parts.push_back(std::move(part));
    }
    return true;
  }

  bool Clips() {
    for (size_t a = 0; a < m.animations.size(); ++a) {
      const tinygltf::Animation& anim = m.animations[a];
      AnimationClip clip;
      clip.name = anim.name.empty() ? "Animation" + std::to_string(a) : anim.name;
      const std::string where = "animation \"" + clip.name + "\"";
      // The flag is read from the animation's extras; without a boolean there, the clip's default
      // stands.
      if (anim.extras.Has("loop") && anim.extras.Get("loop").IsBool()) clip.loop = anim.extras.Get("loop").Get<bool>();
      for (const auto& ch : anim.channels) {
        if (ch.target_node < 0 || ch.target_node >= int(m.nodes.size()))
          return Fail(where + ": a channel targets a missing node");
        if (ch.sampler < 0 || ch.sampler >= int(anim.samplers.size()))
          return Fail(where + ": a channel names a missing sampler");
        AnimationChannel c;
        // Channels refer to joints by the skeleton's name, which may have been made up for an
        // unnamed node; other nodes go by their own name.
        const int j = jointOfNode[size_t(ch.target_node)];
        c.target = j >= 0 ? out.joints[size_t(j)].name : m.nodes[size_t(ch.target_node)].name;
        if (ch.target_path == "translation") c.property = ChannelProperty::Position;
        else if (ch.target_path == "rotation") c.property = ChannelProperty::Rotation;
        else if (ch.target_path == "scale") c.property = ChannelProperty::Scale;
        else continue;  // morph weights are not animated here
        const auto& s = anim.samplers[size_t(ch.sampler)];
        c.interpolation = s.interpolation == "STEP" ? Interpolation::Step
                          : s.interpolation == "CUBICSPLINE" ? Interpolation::CubicSpline
                                                             : Interpolation::Linear;
        const int comps = c.property == ChannelProperty::Rotation ? 4 : 3;
        std::vector<float> in, vals;
        if (!ReadFloats(m, s.input, 1, in) || !ReadFloats(m, s.output, comps, vals))
          return Fail(where + ": unreadable keys for " + c.target);
        // A cubic spline stores an in-tangent, a value and an out-tangent per key.
        const size_t per = c.interpolation == Interpolation::CubicSpline ? 3 : 1;
        // Five cubic rotation keys must bring 5 * 3 * 4 = 60 floats; any other count would pair
        // values with the wrong times.
        if (vals.size() != in.size() * per * size_t(comps)) return Fail(where + ": key count mismatch for " + c.target);
        // Equal neighbouring times pass; only a step backwards is refused.
        if (!std::is_sorted(in.begin(), in.end())) return Fail(where + ": key times go backwards for " + c.target);
        c.times = in;
        // Runs over tangents as well as values; the mirroring only flips signs, so it suits both.
        for (size_t k = 0; k < vals.size() / size_t(comps); ++k) {
          const float* v = &vals[k * size_t(comps)];
          if (c.property == ChannelProperty::Rotation) {
            const Quat q = MirrorQ(Quat(v[3], v[0], v[1], v[2]));
            // Stored as x, y, z, w, the glTF order, not the order of the Quat constructor.
            c.values.push_back(Vec4(q.x, q.y, q.z, q.w));
          } else if (c.property == ChannelProperty::Position) {
            c.values.push_back(Vec4(MirrorV(Vec3(v[0], v[1], v[2])), 0));
          } else {
            // Scale is unchanged by the mirror, since it acts along each axis in both directions
            // alike.
            c.values.push_back(Vec4(v[0], v[1], v[2], 0));
          }
        }
        clip.channels.push_back(std::move(c));
      }
      if (anim.extras.Has("events") && anim.extras.Get("events").IsArray()) {
        const auto& evs = anim.extras.Get("events");
        for (size_t k = 0; k < evs.ArrayLen(); ++k) {
          const auto& e = evs.Get(int(k));
          // One event without a function name fails the whole model, not just the clip.
          if (!e.Has("function") || !e.Get("function").IsString()) return Fail(where + ": an event needs a function name");
          AnimationEvent ev;
          ev.function = e.Get("function").Get<std::string>();
          // The time is optional; the event's default is kept when it is missing or not a number.
          if (e.Has("time") && e.Get("time").IsNumber()) ev.time = float(e.Get("time").GetNumberAsDouble());
          if (e.Has("arg")) ev.arg = ArgOf(e.Get("arg"));
          clip.events.push_back(std::move(ev));
        }
      }
      // Called once all channels and events are in place.
      clip.Finish();
      out.clips.push_back(std::move(clip));
    }
    return true;
  }
};

}  // namespace

// Counts up to the last weighted slot, not the number of weights: 0.7, 0, 0.3, 0 gives 3. Each
// vertex is scanned from slot 3 down only to slots that could raise the result, and an empty list
// gives 1.
int JointInfluences(const std::vector<SkinnedVertex>& vertices) {
  int used = 1;
  for (const SkinnedVertex& v : vertices)
    for (int k = 3; k >= used; --k)
      if (v.weights[k] > 0) {
        used = k + 1;
        break;
      }
  return used;
}

// Linear search; the first of several joints with the same name wins, and -1 means none.
int ModelAsset::FindJoint(const std::string& name) const {
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i].name == name) return int(i);
  return -1;
}

// The pointer refers into `parts`, so it is invalid once that vector is reallocated or cleared.
const SkinnedMeshPart* ModelAsset::FindPart(const std::string& name) const {
  for (const auto& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

bool LoadGltfModel(const std::string& file, ModelAsset& out, std::string* error) {
  // Clears what an earlier load left, so reusing an asset does not mix two models.
  out = ModelAsset{};
  out.path = file;
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  // The suffix test is case-sensitive; any other name is read as text glTF.
  const bool binary = file.size() > 4 && file.compare(file.size() - 4, 4, ".glb") == 0;
  const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file)
                         : loader.LoadASCIIFromFile(&model, &err, &warn, file);
  if (!ok) {
    if (error) *error = file + ": " + (err.empty() ? "cannot be read as glTF" : err);
    return false;
  }
  Loader l{model, file, out, error, {}, {}, {}};
  l.Globals();
  // The order matters, and the first failure skips the remaining steps with its message already
  // set.
  if (!l.Skeleton() || !l.Meshes() || !l.Clips()) {
    const std::string path = out.path;
    // Throws away the half-built skeleton, parts and clips; only the path survives, and valid is
    // false again.
    out = ModelAsset{};
    out.path = path;
    return false;
  }
  // Set last, when every step has succeeded.
  out.valid = true;
  return true;
}

}  // namespace engine
