/*
 * Builds triangle meshes, either from code or from OBJ text, and keeps them by name.
 * MeshLibrary::Get tries the primitives first, then a file, and draws a box when both fail. The
 * shape helpers append to the mesh and offset their indices by the vertices already there, which
 * is how a cylinder is put together from a lathe and two discs. Bounds are taken last, when the
 * vertices are complete.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/NumberText.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;

// Corners run counter-clockwise seen from the side `n` points to; the normal is taken as given,
// not checked against them. The quad is cut along a-c: with four vertices already present the
// indices are 4, 5, 6 and 4, 6, 7. Its vertices are its own, so neighbouring faces keep hard
// edges.
void Quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  const uint32_t base = uint32_t(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {1, 0}});
  m.vertices.push_back({c, n, {1, 1}});
  m.vertices.push_back({d, n, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Box(MeshData& m) {
  const float h = 0.5f;
  // Each face's corners go counter-clockwise seen from outside.
  Quad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  Quad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
  Quad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
  Quad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
  Quad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
  Quad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
}

// A surface of revolution around Y from a profile of (radius, y) points
// running bottom to top; smooth normals from the profile.
void Lathe(MeshData& m, const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
  const uint32_t base = uint32_t(m.vertices.size());
  const int rows = int(profile.size());
  // Each row has segments + 1 vertices: the last repeats the first one's place with u = 1 instead
  // of 0, so the texture does not run backwards across the seam. v goes by row number, not by
  // height, and needs at least two rows.
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s <= segments; ++s) {
      const float a = float(s) / float(segments) * 2 * kPi;
      const float ca = std::cos(a), sa = std::sin(a);
      const Vec3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
      const Vec3 n = glm::normalize(Vec3(normals[r].x * ca, normals[r].y, normals[r].x * sa));
      m.vertices.push_back({p, n, {float(s) / float(segments), float(r) / float(rows - 1)}});
    }
  const uint32_t stride = uint32_t(segments + 1);
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // The quad's corners: i0 and i1 on this row, i2 and i3 above them. With 12 segments the
      // stride is 13, so row 1, segment 2 gives base + 15, 16, 28 and 29.
      const uint32_t i0 = base + uint32_t(r) * stride + uint32_t(s);
      const uint32_t i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      // Angle grows from +X toward +Z, which is clockwise seen from above.
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
}

void Disc(MeshData& m, float y, float radius, bool up, int segments) {
  // The centre comes first and the rim follows it, so rim vertex s is at center + 1 + s. The rim
  // has vertices of its own because its normals point straight up or down, unlike those of a wall
  // it closes.
  const uint32_t center = uint32_t(m.vertices.size());
  const Vec3 n(0, up ? 1 : -1, 0);
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    const float a = float(s) / float(segments) * 2 * kPi;
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n,
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = center + 1 + uint32_t(s), b = a + 1;
    // The rim's angle runs clockwise seen from above, so the upper face swaps a and b to be
    // counter-clockwise from its own side.
    if (up) m.indices.insert(m.indices.end(), {center, b, a});
    else m.indices.insert(m.indices.end(), {center, a, b});
  }
}

void Sphere(MeshData& m, int segments, int rings) {
  std::vector<Vec2> profile, normals;
  for (int r = 0; r <= rings; ++r) {
    // Runs from -90 to 90 degrees, bottom pole to top; 8 rings make 9 rows. The radius is
    // practically zero at the poles, so one triangle of each quad there has no area.
    const float t = -kPi / 2 + kPi * float(r) / float(rings);
    profile.push_back({0.5f * std::cos(t), 0.5f * std::sin(t)});
    normals.push_back({std::cos(t), std::sin(t)});
  }
  Lathe(m, profile, normals, segments);
}

void Capsule(MeshData& m, int segments, int capRings) {
  std::vector<Vec2> profile, normals;
  const float r = 0.5f, half = 0.5f;  // cylinder part from -0.5 to 0.5, caps to +-1
  // Both caps write a row at full radius, this one ending at y = -0.5 and the next starting at
  // 0.5. The strip Lathe puts between those two rows is the cylinder's wall, so the rows must stay
  // in this order.
  for (int i = 0; i <= capRings; ++i) {
    const float t = -kPi / 2 + (kPi / 2) * float(i) / float(capRings);
    profile.push_back({r * std::cos(t), -half + r * std::sin(t)});
    normals.push_back({std::cos(t), std::sin(t)});
  }
  for (int i = 0; i <= capRings; ++i) {
    const float t = (kPi / 2) * float(i) / float(capRings);
    profile.push_back({r * std::cos(t), half + r * std::sin(t)});
    normals.push_back({std::cos(t), std::sin(t)});
  }
  Lathe(m, profile, normals, segments);
}

void Cylinder(MeshData& m, int segments) {
  // Both normals point straight outward, which leaves the wall unsloped and the edge to the discs
  // sharp.
  Lathe(m, {{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, segments);
  Disc(m, 1, 0.5f, true, segments);
  Disc(m, -1, 0.5f, false, segments);
}

}  // namespace

void MeshData::ComputeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vec3(0);
    return;
  }
  // Starts from a real vertex, not from zero, or a mesh lying away from the origin would have
  // bounds stretched to reach it.
  boundsMin = boundsMax = vertices[0].position;
  for (const auto& v : vertices) {
    boundsMin = glm::min(boundsMin, v.position);
    boundsMax = glm::max(boundsMax, v.position);
  }
}

bool MakePrimitive(std::string_view name, MeshData& out) {
  // Clears the mesh even when the name turns out to be unknown; Get relies on this to drop a
  // half-read file before making its box.
  out = MeshData{};
  out.name = std::string(name);
  if (name.starts_with("Primitives/")) name.remove_prefix(11);
  if (name == "Box" || name == "Cube") Box(out);
  else if (name == "Sphere") Sphere(out, 12, 8);
  else if (name == "Capsule") Capsule(out, 12, 4);
  else if (name == "Cylinder") Cylinder(out, 12);
  else if (name == "Plane") Quad(out, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}, {0, 1, 0});
  else if (name == "Quad") Quad(out, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1});
  else return false;
  out.ComputeBounds();
  return true;
}

// Appends to `out` and stops at the first bad line, so a failure can leave part of the mesh
// behind. Lines with other tags are skipped. Each face corner becomes a new vertex, never shared
// between faces, so filling in a flat normal cannot disturb a neighbour.
bool ParseObj(const std::string& text, MeshData& out, std::string* error) {
  std::vector<Vec3> positions, normals;
  std::vector<Vec2> uvs;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "v") {
      Vec3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return fail("bad vertex");
      positions.push_back(p);
    } else if (tag == "vn") {
      Vec3 n;
      if (!(ls >> n.x >> n.y >> n.z)) return fail("bad normal");
      normals.push_back(n);
    } else if (tag == "vt") {
      Vec2 t;
      if (!(ls >> t.x >> t.y)) return fail("bad texture coordinate");
      uvs.push_back(t);
    } else if (tag == "f") {
      std::vector<uint32_t> face;
      std::string corner;
      while (ls >> corner) {
        // Zero means the part was left out, as OBJ indices are never 0: "7//3" gives 7, 0, 3 and a
        // bare "7" gives 7, 0, 0.
        int idx[3] = {0, 0, 0};
        int part = 0;
        std::string num;
        // Goes one step past the end so that the last number is closed just as a slash would close
        // it.
        for (size_t i = 0; i <= corner.size(); ++i) {
          if (i == corner.size() || corner[i] == '/') {
            // Beyond a million vertices no index can be right; atoi would wrap.
            if (!num.empty() && !ParseIntIn(num, -1000000, 1000000, &idx[part]))
              return fail("vertex index \"" + num + "\" out of range");
            num.clear();
            if (++part > 2) break;
          } else num += corner[i];
        }
        // OBJ counts from 1, and negative indices count back from the latest entry read so far:
        // with 10 positions, 1 becomes 0 and -1 becomes 9. A 0 becomes -1 and fails the range
        // test.
        auto resolve = [](int i, size_t n) { return i < 0 ? int(n) + i : i - 1; };
        const int pi = resolve(idx[0], positions.size());
        if (pi < 0 || pi >= int(positions.size())) return fail("face refers to a missing vertex");
        MeshVertex v{positions[size_t(pi)], Vec3(0), Vec2(0)};
        const int ti = resolve(idx[1], uvs.size()), ni = resolve(idx[2], normals.size());
        // Unlike a position, a missing or out-of-range texture coordinate or normal is no error:
        // the zero stays, and a zero normal asks for the flat one below.
        if (idx[1] && ti >= 0 && ti < int(uvs.size())) v.uv = uvs[size_t(ti)];
        if (idx[2] && ni >= 0 && ni < int(normals.size())) v.normal = glm::normalize(normals[size_t(ni)]);
        face.push_back(uint32_t(out.vertices.size()));
        out.vertices.push_back(v);
      }
      if (face.size() < 3) return fail("face with fewer than three corners");
      // Fans out from the first corner: four corners give 0, 1, 2 and 0, 2, 3. This suits convex
      // faces.
      for (size_t i = 1; i + 1 < face.size(); ++i) {
        out.indices.insert(out.indices.end(), {face[0], face[i], face[i + 1]});
        // Faces without normals get their flat normal.
        MeshVertex* c[3] = {&out.vertices[face[0]], &out.vertices[face[i]], &out.vertices[face[i + 1]]};
        const Vec3 n = glm::cross(c[1]->position - c[0]->position, c[2]->position - c[0]->position);
        // A triangle without area has no direction, and normalising its zero vector would give
        // NaN.
        if (glm::length(n) > 0)
          for (auto* v : c)
            if (v->normal == Vec3(0)) v->normal = glm::normalize(n);
      }
    }
  }
  if (out.indices.empty()) return fail("no faces");
  out.ComputeBounds();
  return true;
}

MeshLibrary::MeshLibrary(std::filesystem::path contentDir) : root_(std::move(contentDir) / "meshes") {}

const MeshData& MeshLibrary::Get(std::string_view name) {
  // Looked up by the name as asked, so "Pistol" and "Meshes/Pistol" get separate entries and ids.
  auto it = meshes_.find(std::string(name));
  if (it != meshes_.end()) return *it->second;
  auto mesh = std::make_unique<MeshData>();
  if (!MakePrimitive(name, *mesh)) {
    // "Meshes/Pistol" and "Pistol" both name content/meshes/Pistol.obj.
    std::string_view stem = name;
    if (stem.starts_with("Meshes/")) stem.remove_prefix(7);
    const std::filesystem::path file = root_ / (std::string(stem) + ".obj");
    std::ifstream in(file);
    std::string error = "no such file";
    bool ok = false;
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      ok = ParseObj(ss.str(), *mesh, &error);
    }
    if (!ok) {
      Log::Warning("<color=orange>Mesh:</color> mesh \"" + std::string(name) + "\" is neither a primitive nor a readable " +
                   file.string() + " (" + error + "); drawing a Box");
      // Replaces whatever was parsed before the error. It also names the mesh "Box", so the
      // requested name is put back afterwards.
      MakePrimitive("Box", *mesh);
      mesh->standIn = true;
    }
    mesh->name = std::string(name);
  }
  mesh->id = nextId_++;
  const MeshData& ref = *mesh;
  meshes_.emplace(std::string(name), std::move(mesh));
  return ref;
}

}  // namespace engine
