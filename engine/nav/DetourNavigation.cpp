// NavMesh over Detour: lifetime, queries and the byte format of the cache.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "DetourAlloc.h"
#include "engine/core/Log.h"
#include "engine/nav/DetourNavMeshImpl.h"

namespace engine {

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;
NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Owns the mesh from the first line, also when it fails: the mesh is then freed and valid() stays
// false, so the caller must not free it again.
bool NavMesh::Impl::Adopt(dtNavMesh* built, std::string* error) {
  mesh.reset(built);
  query.reset(dtAllocNavMeshQuery());
  // The query keeps a pointer to the mesh, so the two have to live and go together.
  if (!query || dtStatusFailed(query->init(mesh.get(), kNavQueryNodes))) {
    if (error) *error = "query could not be initialised";
    mesh.reset();
    query.reset();
    return false;
  }
  filter.setIncludeFlags(kNavPolyFlagWalk);
  filter.setExcludeFlags(0);
  return true;
}

// Returns 0 when the search fails or the box holds no polygon, so callers test the reference and
// not the point. halfExtents reach to each side of the point. A failed search leaves onMesh
// untouched.
dtPolyRef NavMesh::Impl::Nearest(const Vec3& point, const Vec3& halfExtents, Vec3* onMesh) const {
  dtPolyRef ref = 0;
  float nearest[3] = {point.x, point.y, point.z};
  if (dtStatusFailed(query->findNearestPoly(AsFloats(point), AsFloats(halfExtents), &filter, &ref,
                                            nearest))) {
    return 0;
  }
  if (onMesh) *onMesh = ToVec3(nearest);
  return ref;
}

// When nothing walkable comes out, the result is an invalid mesh that still carries its key and
// settings.
NavMesh NavMesh::Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  impl->key = CacheKey(geometry, settings);
  dtNavMesh* built = BuildDetourMesh(geometry, settings);
  if (!built) return NavMesh(std::move(impl));
  std::string error;
  if (!impl->Adopt(built, &error)) Log::Error("NavMesh: " + error);
  return NavMesh(std::move(impl));
}

// The query exists only after Adopt succeeded, so testing it covers the mesh as well.
bool NavMesh::valid() const { return impl_ && impl_->query; }
std::uint64_t NavMesh::key() const { return impl_ ? impl_->key : 0; }

int NavMesh::tileCount() const {
  if (!valid()) return 0;
  const dtNavMesh* mesh = impl_->mesh.get();
  int count = 0;
  // getMaxTiles is the capacity, not the number in use; an empty place has no header.
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (tile && tile->header) ++count;
  }
  return count;
}

int NavMesh::polygonCount() const {
  if (!valid()) return 0;
  const dtNavMesh* mesh = impl_->mesh.get();
  int count = 0;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (tile && tile->header) count += tile->header->polyCount;
  }
  return count;
}

const NavMeshBuildSettings& NavMesh::settings() const {
  static const NavMeshBuildSettings defaults;
  return impl_ ? impl_->settings : defaults;
}

Vec3 NavMesh::queryExtents() const { return impl_ ? impl_->extents : Vec3(0.0f); }
void NavMesh::SetQueryExtents(const Vec3& halfExtents) {
  // Works per component, so the search box keeps some size: (-1, 3, 0) becomes (0.01, 3, 0.01).
  if (impl_) impl_->extents = glm::max(halfExtents, Vec3(0.01f));
}

// An area above kNavMaxArea is ignored, as it would fall outside the filter's table. A negative
// cost becomes 0.
void NavMesh::SetAreaCost(std::uint8_t area, float cost) {
  if (impl_ && area <= kNavMaxArea) impl_->filter.setAreaCost(area, std::max(cost, 0.0f));
}
float NavMesh::areaCost(std::uint8_t area) const {
  return impl_ && area <= kNavMaxArea ? impl_->filter.getAreaCost(area) : 1.0f;
}

// Starts at the second corner, so an empty path or a single corner has length 0.
float NavPath::Length() const {
  float total = 0;
  for (size_t i = 1; i < corners.size(); ++i) total += glm::distance(corners[i - 1], corners[i]);
  return total;
}

NavPath NavMesh::FindPath(const Vec3& start, const Vec3& end) const {
  NavPath path;
  FindPath(start, end, path);
  return path;
}

// Clearing keeps the vector's capacity, so a path object that is passed in again saves
// allocations. The status is Invalid from the start, which lets each early return hand it back as
// it is.
NavPathStatus NavMesh::FindPath(const Vec3& start, const Vec3& end, NavPath& out) const {
  out.corners.clear();
  out.status = NavPathStatus::Invalid;
  if (!valid()) return out.status;
  Impl& m = *impl_;
  Vec3 from, to;
  const dtPolyRef startRef = m.Nearest(start, m.extents, &from);
  const dtPolyRef endRef = m.Nearest(end, m.extents, &to);
  // Both ends need a polygon within the query extents.
  if (!startRef || !endRef) return out.status;

  int polyCount = 0;
  const dtStatus status = m.query->findPath(startRef, endRef, AsFloats(from), AsFloats(to), &m.filter,
                                            m.polys.data(), &polyCount, kNavMaxPathPolys);
  if (dtStatusFailed(status) || polyCount == 0) return out.status;
  // The search also reports partial when it ran out of nodes, so both tests.
  const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || m.polys[polyCount - 1] != endRef;
  // The goal was not reached, so the end moves to the nearest point of the last polygon in the
  // corridor. If that lookup fails the snapped end stays.
  if (partial) {
    float clamped[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(m.polys[polyCount - 1], AsFloats(to), clamped,
                                                    nullptr))) {
      to = ToVec3(clamped);
    }
  }
  int cornerCount = 0;
  // Pulls the polygon corridor tight into corner points, start and end included.
  m.query->findStraightPath(AsFloats(from), AsFloats(to), m.polys.data(), polyCount,
                            m.cornerVerts.data(), nullptr, nullptr, &cornerCount, kNavMaxCorners);
  out.corners.reserve(static_cast<size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i) out.corners.push_back(ToVec3(&m.cornerVerts[i * 3]));
  out.status = cornerCount == 0 ? NavPathStatus::Invalid
               : partial        ? NavPathStatus::Partial
                                : NavPathStatus::Complete;
  return out.status;
}

std::optional<NavSample> NavMesh::SamplePosition(const Vec3& point, float maxDistance) const {
  // Written as a negation so that a NaN distance is rejected as well.
  if (!valid() || !(maxDistance > 0)) return std::nullopt;
  Vec3 onMesh;
  if (!impl_->Nearest(point, Vec3(maxDistance), &onMesh)) return std::nullopt;
  const float distance = glm::distance(point, onMesh);
  // The search covers a box, whose corners lie further away than maxDistance. With 1, a point
  // offset by 0.9 in both x and z is inside the box but 1.27 away, and is refused.
  if (distance > maxDistance) return std::nullopt;
  return NavSample{onMesh, distance};
}

// Walks along the mesh surface from start towards end. The result begins as blocked at start, so
// an invalid mesh or a start with no polygon in reach reads as a hit and not as a free way.
NavRaycastHit NavMesh::Raycast(const Vec3& start, const Vec3& end) const {
  NavRaycastHit result;
  result.hit = true;
  result.position = start;
  if (!valid()) return result;
  Impl& m = *impl_;
  Vec3 from;
  const dtPolyRef startRef = m.Nearest(start, m.extents, &from);
  if (!startRef) return result;

  dtRaycastHit hit{};
  hit.path = m.polys.data();
  hit.maxPath = kNavMaxPathPolys;
  // Detour casts in the xz plane, so the end takes the start's height and the true height is
  // looked up afterwards.
  const Vec3 to(end.x, from.y, end.z);
  if (dtStatusFailed(m.query->raycast(startRef, AsFloats(from), AsFloats(to), &m.filter, 0, &hit))) {
    result.position = from;
    return result;
  }
  // Detour leaves t at FLT_MAX when the ray reaches its end. Otherwise t is the fraction
  // travelled: 0.25 on a ray of 10 stops at 2.5.
  result.hit = hit.t != FLT_MAX;
  result.position = result.hit ? from + (to - from) * hit.t : to;
  result.normal = result.hit ? ToVec3(hit.hitNormal) : Vec3(0.0f);
  // The last polygon visited is the one under the result, so its surface gives the height. If the
  // lookup fails the start's height stays.
  if (hit.pathCount > 0) {
    float height = result.position.y;
    if (dtStatusSucceed(m.query->getPolyHeight(hit.path[hit.pathCount - 1], AsFloats(result.position),
                                               &height))) {
      result.position.y = height;
    }
  }
  // Horizontal only, and measured from the snapped start rather than the point passed in.
  result.distance = glm::length(Vec2(result.position.x - from.x, result.position.z - from.z));
  return result;
}

namespace {

// Stored in the machine's own byte order, so a file from a machine of the other order already
// fails this test.
constexpr std::uint32_t kFileMagic = 'L' << 24 | 'S' << 16 | 'N' << 8 | 'M';
// Deserialize refuses any other number, so a change to the layout needs a new one.
constexpr std::uint32_t kFileFormat = 1;

// Goes in front of the tiles as raw bytes. The Detour version and the size of a polygon reference
// are included because tile data depends on both.
struct FileHeader {
  std::uint32_t magic;
  std::uint32_t format;
  std::uint32_t detourVersion;
  std::uint32_t polyRefBytes;
  std::uint64_t key;
  float origin[3];
  float tileWidth;
  float tileHeight;
  std::int32_t maxTiles;
  std::int32_t maxPolys;
  std::uint32_t tileCount;
  std::uint64_t payloadBytes;
  std::uint64_t checksum;
};
// Four 4-byte fields make 16 and the key 24; the eight 4-byte values from origin to tileCount
// reach 56, and two 8-byte fields end at 72.
static_assert(sizeof(FileHeader) == 72, "no padding: the header is written as raw bytes");

// Copies the value's bytes as they lie in memory, so it suits only plain types without pointers.
template <typename T>
void Append(std::vector<std::uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

}  // namespace

// Layout: the header, then for each tile in use a 32-bit size followed by that many bytes. An
// invalid mesh gives an empty vector.
std::vector<std::uint8_t> NavMesh::Serialize() const {
  std::vector<std::uint8_t> out;
  if (!valid()) return out;
  const dtNavMesh* mesh = impl_->mesh.get();
  const dtNavMeshParams* params = mesh->getParams();
  FileHeader header{};
  header.magic = kFileMagic;
  header.format = kFileFormat;
  header.detourVersion = DT_NAVMESH_VERSION;
  header.polyRefBytes = sizeof(dtPolyRef);
  header.key = impl_->key;
  std::memcpy(header.origin, params->orig, sizeof(header.origin));
  header.tileWidth = params->tileWidth;
  header.tileHeight = params->tileHeight;
  header.maxTiles = params->maxTiles;
  header.maxPolys = params->maxPolys;
  // Room for the header, which is written last because the tile count, payload size and checksum
  // are known only after the loop.
  out.resize(sizeof(FileHeader));
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header || !tile->data) continue;
    Append(out, static_cast<std::uint32_t>(tile->dataSize));
    out.insert(out.end(), tile->data, tile->data + tile->dataSize);
    ++header.tileCount;
  }
  header.payloadBytes = out.size() - sizeof(FileHeader);
  // Covers the payload, with the key as seed; the other header fields are checked one by one on
  // reading.
  header.checksum = HashBytes(out.data() + sizeof(FileHeader), header.payloadBytes, header.key);
  std::memcpy(out.data(), &header, sizeof(header));
  return out;
}

// Rebuilds a mesh from the bytes of Serialize. The size, version, key and checksum are tested
// before Detour sees any tile, and each failure returns an invalid mesh with a reason in error.
NavMesh NavMesh::Deserialize(std::span<const std::uint8_t> bytes, std::uint64_t expectedKey,
                             const NavMeshBuildSettings& settings, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return NavMesh();
  };
  FileHeader header{};
  if (bytes.size() < sizeof(header)) return fail("shorter than its header");
  // Copied out rather than cast, as the span may not be aligned for the header.
  std::memcpy(&header, bytes.data(), sizeof(header));
  if (header.magic != kFileMagic) return fail("not a navigation mesh file");
  if (header.format != kFileFormat || header.detourVersion != DT_NAVMESH_VERSION ||
      header.polyRefBytes != sizeof(dtPolyRef)) {
    return fail("written by another version");
  }
  if (header.key != expectedKey) return fail("holds the mesh of other geometry");
  const std::span<const std::uint8_t> payload = bytes.subspan(sizeof(header));
  if (header.payloadBytes != payload.size()) return fail("truncated or padded");
  if (HashBytes(payload.data(), payload.size(), header.key) != header.checksum) {
    return fail("checksum mismatch");
  }
  // The signed limits are tested first, so the cast of maxTiles below cannot turn a negative
  // number into a huge one.
  if (header.maxTiles <= 0 || header.maxPolys <= 0 ||
      header.tileCount > static_cast<std::uint32_t>(header.maxTiles)) {
    return fail("bad tile layout");
  }

  dtNavMeshParams params{};
  std::memcpy(params.orig, header.origin, sizeof(params.orig));
  params.tileWidth = header.tileWidth;
  params.tileHeight = header.tileHeight;
  params.maxTiles = header.maxTiles;
  params.maxPolys = header.maxPolys;
  // Held by a smart pointer so that each failure below frees the mesh along with the tiles already
  // added.
  std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&params))) return fail("bad mesh parameters");

  size_t at = 0;
  for (std::uint32_t i = 0; i < header.tileCount; ++i) {
    std::uint32_t size = 0;
    // at never passes the payload's end, so subtracting cannot wrap, whereas adding size to at
    // might.
    if (payload.size() - at < sizeof(size)) return fail("tile table truncated");
    std::memcpy(&size, payload.data() + at, sizeof(size));
    at += sizeof(size);
    // The tile must hold at least a header, which is read next.
    if (size < sizeof(dtMeshHeader) || payload.size() - at < size) return fail("tile truncated");
    dtMeshHeader tileHeader;
    std::memcpy(&tileHeader, payload.data() + at, sizeof(tileHeader));
    if (tileHeader.polyCount > header.maxPolys) return fail("tile has too many polygons");
    // Comes from Detour's allocator because DT_TILE_FREE_DATA makes the mesh release it through
    // the matching dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data) return fail("out of memory");
    std::memcpy(data, payload.data() + at, size);
    at += size;
    if (dtStatusFailed(mesh->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      // A rejected tile was not taken over by the mesh, so it is still ours to free.
      dtFree(data);
      return fail("tile " + std::to_string(i) + " rejected");
    }
  }
  if (at != payload.size()) return fail("trailing bytes after the last tile");

  auto impl = std::make_unique<Impl>();
  // The file does not store the settings, so the caller's are kept.
  impl->settings = settings;
  impl->key = expectedKey;
  std::string why;
  if (!impl->Adopt(mesh.release(), &why)) return fail(why);
  return NavMesh(std::move(impl));
}

}  // namespace engine
