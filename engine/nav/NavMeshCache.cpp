// The on-disk cache of built meshes. The file name carries the key, so a
// changed level simply misses and builds a new file; old files are left for
// the player's cache cleaner rather than guessed at here.
#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/nav/DetourNavMeshImpl.h"

namespace engine {
namespace {

// Bump when the builder's output changes for the same input, so caches
// written by an older build are not trusted.
constexpr std::uint64_t kBuilderVersion = 1;

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t Round(std::uint64_t h, std::uint64_t word) {
  h ^= std::rotl(word * kPrime2, 31) * kPrime1;
  return std::rotl(h, 27) * kPrime1 + 0x85EBCA77C2B2AE63ull;
}

template <typename T>
std::uint64_t HashValue(std::uint64_t h, const T& value) {
  return HashBytes(&value, sizeof(value), h);
}

std::string Hex(std::uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = digits[value & 15];
  return out;
}

bool ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Written beside the target and renamed over it, so a crash mid-write leaves
// either the old file or none, never half a mesh under the right name.
bool WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) std::filesystem::remove(temp, ec);
  return !ec;
}

}  // namespace

std::uint64_t HashBytes(const void* data, size_t size, std::uint64_t seed) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint64_t h = seed + kPrime1 + size * kPrime2;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    h = Round(h, word);
  }
  std::uint64_t tail = 0;
  if (size > i) std::memcpy(&tail, p + i, size - i);
  h = Round(h, tail ^ (size - i));
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime1;
  return h ^ (h >> 32);
}

std::uint64_t NavMesh::CacheKey(const NavGeometry& g, const NavMeshBuildSettings& s) {
  std::uint64_t h = HashValue(0, kBuilderVersion);
  h = HashBytes(g.vertices.data(), g.vertices.size_bytes(), h);
  h = HashBytes(g.indices.data(), g.indices.size_bytes(), h);
  h = HashBytes(g.areas.data(), g.areas.size_bytes(), h);
  // Field by field: the struct's padding is not part of the input, and
  // buildThreads does not change the output.
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                  s.agentMaxSlope, s.regionMinSize, s.regionMergeSize, s.edgeMaxLength,
                  s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError}) {
    h = HashValue(h, f);
  }
  for (int i : {s.vertsPerPoly, s.tileSize, static_cast<int>(s.partition)}) h = HashValue(h, i);
  return h;
}

std::filesystem::path NavMesh::CacheFile(const std::filesystem::path& cacheDir, std::uint64_t key) {
  return cacheDir / ("navmesh-" + Hex(key) + ".bin");
}

NavMesh NavMesh::LoadShipped(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                             const std::filesystem::path& dir) {
  const std::uint64_t key = CacheKey(geometry, settings);
  const std::filesystem::path file = CacheFile(dir, key);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return NavMesh();
  std::vector<std::uint8_t> bytes;
  std::string why = "unreadable";
  if (ReadFile(file, bytes)) {
    NavMesh loaded = Deserialize(bytes, key, settings, &why);
    if (loaded.valid()) return loaded;
  }
  Log::Warning("NavMesh: shipped mesh " + file.string() + " is damaged (" + why + "); building instead");
  return NavMesh();
}

NavMesh NavMesh::LoadOrBuild(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                             const std::filesystem::path& cacheDir, NavCacheOutcome* outcome) {
  const std::uint64_t key = CacheKey(geometry, settings);
  const std::filesystem::path file = CacheFile(cacheDir, key);
  bool damaged = false;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::vector<std::uint8_t> bytes;
    std::string why = "unreadable";
    if (ReadFile(file, bytes)) {
      NavMesh loaded = Deserialize(bytes, key, settings, &why);
      if (loaded.valid()) {
        if (outcome) *outcome = NavCacheOutcome::Loaded;
        return loaded;
      }
    }
    Log::Warning("NavMesh: cache file " + file.string() + " is damaged (" + why + "); rebuilding");
    damaged = true;
  }
  NavMesh built = Build(geometry, settings);
  if (built.valid() && !WriteFile(file, built.Serialize())) {
    Log::Warning("NavMesh: could not write cache file " + file.string() +
                 "; the mesh will be built again next time");
  }
  if (outcome) *outcome = damaged ? NavCacheOutcome::Rebuilt : NavCacheOutcome::Built;
  return built;
}

}  // namespace engine
