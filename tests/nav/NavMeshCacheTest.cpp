// The on-disk cache of built meshes: hits, misses and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "tests/nav/NavTestGeometry.h"

namespace {

using engine::NavCacheOutcome;
using engine::NavMesh;
using engine::NavMeshBuildSettings;
using engine::Vec3;

// Reads raw bytes, with no newline translation or skipped whitespace. A file that cannot be opened
// gives an empty vector.
std::vector<char> ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::vector<char>& bytes) {
  // The stream closes on return, so the bytes are in the file before the next load looks at it.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class NavMeshCache : public ::testing::Test {
 protected:
  navtest::Soup soup = navtest::WallAndIsland();
  NavMeshBuildSettings settings;
  // Named after the running test and, inside TempDir, the process id, so tests do not find each
  // other's cache files and each starts with an empty directory.
  navtest::TempDir dir{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Works the name out from the fixture's current soup and settings. Tests that need other
  // geometry or settings change a copy, so this keeps naming the original mesh's file.
  std::filesystem::path File() const {
    return NavMesh::CacheFile(dir.path, NavMesh::CacheKey(soup.View(), settings));
  }
};

TEST_F(NavMeshCache, SecondLoadReadsTheFileAndMatchesTheBuild) {
  NavCacheOutcome outcome{};
  NavMesh built = NavMesh::LoadOrBuild(soup.View(), settings, dir.path, &outcome);
  ASSERT_TRUE(built.valid());
  EXPECT_EQ(outcome, NavCacheOutcome::Built);
  ASSERT_TRUE(std::filesystem::exists(File()));
  EXPECT_NE(File().filename().string().find("navmesh-"), std::string::npos);

  navtest::LogCapture log;
  NavMesh loaded = NavMesh::LoadOrBuild(soup.View(), settings, dir.path, &outcome);
  ASSERT_TRUE(loaded.valid());
  EXPECT_EQ(outcome, NavCacheOutcome::Loaded);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(loaded.Serialize(), built.Serialize());
  EXPECT_EQ(loaded.key(), built.key());
  EXPECT_EQ(loaded.polygonCount(), built.polygonCount());

  // The points lie on opposite sides of the wall, so the path has to round its end at x = 4 and
  // gives corners worth comparing.
  const engine::NavPath a = built.FindPath(Vec3(-5, 0, -5), Vec3(-5, 0, 5));
  const engine::NavPath b = loaded.FindPath(Vec3(-5, 0, -5), Vec3(-5, 0, 5));
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.corners, b.corners);
}

TEST_F(NavMeshCache, KeyFollowsGeometryAndSettings) {
  const std::uint64_t key = NavMesh::CacheKey(soup.View(), settings);
  // A second, separately allocated soup gives the same key, so the key depends on contents and not
  // on where the vectors live.
  EXPECT_EQ(key, NavMesh::CacheKey(navtest::WallAndIsland().View(), settings));

  navtest::Soup moved = soup;
  // Vertices 0 to 3 are the floor and 4 to 7 the wall's top, so this lifts one top corner from y =
  // 2 to 2.01. Each variant differs from the base in one input only.
  moved.vertices[5].y += 0.01f;
  NavMeshBuildSettings wider = settings;
  wider.agentRadius += 0.1f;
  navtest::Soup repainted = soup;
  repainted.areas[0] = 2;
  for (std::uint64_t other : {NavMesh::CacheKey(moved.View(), settings), NavMesh::CacheKey(soup.View(), wider),
                              NavMesh::CacheKey(repainted.View(), settings)}) {
    EXPECT_NE(other, key);
  }

  NavMesh::LoadOrBuild(soup.View(), settings, dir.path);
  NavCacheOutcome outcome{};
  NavMesh::LoadOrBuild(moved.View(), settings, dir.path, &outcome);
  // Built, not Rebuilt: the moved geometry has its own key, so the original's file is neither
  // taken for a damaged one nor replaced.
  EXPECT_EQ(outcome, NavCacheOutcome::Built);
  EXPECT_TRUE(std::filesystem::exists(File()));
}

TEST_F(NavMeshCache, DamagedFileIsRebuiltWithOneWarning) {
  const std::vector<char> good = [&] {
    NavMesh::LoadOrBuild(soup.View(), settings, dir.path);
    return ReadAll(File());
  }();
  // The byte flip below indexes size() - 100, which would wrap round on a shorter file.
  ASSERT_GT(good.size(), 200u);

  // Every damage starts from the good bytes in memory, not from the file, so the cases do not
  // depend on their order.
  const std::vector<std::pair<const char*, std::function<std::vector<char>()>>> damages = {
      {"empty", [] { return std::vector<char>{}; }},
      {"truncated", [&] { return std::vector<char>(good.begin(), good.begin() + good.size() / 2); }},
      {"one byte flipped in a tile",
       [&] {
         auto b = good;
         // Flips a single bit and keeps the size, so a length check alone would not notice it.
         b[b.size() - 100] ^= 0x40;
         return b;
       }},
      {"foreign file", [] { return std::vector<char>(500, 'x'); }},
      {"extra bytes",
       [&] {
         auto b = good;
         // The original bytes stay intact in front, so only the surplus at the end can give this
         // one away.
         b.insert(b.end(), 16, '\0');
         return b;
       }},
  };
  for (const auto& [what, damage] : damages) {
    SCOPED_TRACE(what);
    WriteAll(File(), damage());
    // A new capture for each damage, so the count of one warning below is per case.
    navtest::LogCapture log;
    NavCacheOutcome outcome{};
    NavMesh mesh = NavMesh::LoadOrBuild(soup.View(), settings, dir.path, &outcome);
    EXPECT_TRUE(mesh.valid());
    EXPECT_EQ(outcome, NavCacheOutcome::Rebuilt);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(File().filename().string()), std::string::npos) << log.lines[0];
    EXPECT_EQ(ReadAll(File()), good);  // rewritten
  }
}

TEST_F(NavMeshCache, DeserializeRefusesAnotherKeyAndSaysWhy) {
  NavMesh built = NavMesh::Build(soup.View(), settings);
  const std::vector<std::uint8_t> bytes = built.Serialize();
  std::string error;
  // The bytes are undamaged and only the expected key is off by one; the same bytes load with the
  // right key below, so the key alone causes the refusal.
  EXPECT_FALSE(NavMesh::Deserialize(bytes, built.key() + 1, settings, &error).valid());
  EXPECT_NE(error.find("other geometry"), std::string::npos) << error;
  EXPECT_TRUE(NavMesh::Deserialize(bytes, built.key(), settings, &error).valid());
}

TEST_F(NavMeshCache, UnwritableDirectoryStillGivesAMesh) {
  // A regular file stands where a parent directory is needed, so creating the cache directory
  // fails even for a user whom permission bits would not stop.
  const std::filesystem::path blocker = dir.path / "not-a-dir";
  WriteAll(blocker, {'x'});
  navtest::LogCapture log;
  NavCacheOutcome outcome{};
  NavMesh mesh = NavMesh::LoadOrBuild(soup.View(), settings, blocker / "cache", &outcome);
  EXPECT_TRUE(mesh.valid());
  // The outcome tells where the mesh came from, not whether it was saved.
  EXPECT_EQ(outcome, NavCacheOutcome::Built);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("could not write"), std::string::npos) << log.lines[0];
}

}  // namespace

namespace {

// A mesh shipped with the content is loaded as it is and never written; a
// geometry it was not built from misses it, and a damaged one costs a warning.
TEST_F(NavMeshCache, ShippedMeshLoadsOnlyForItsGeometryAndIsNeverWritten) {
  EXPECT_FALSE(NavMesh::LoadShipped(soup.View(), settings, dir.path).valid()) << "nothing shipped yet";
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));

  NavMesh built = NavMesh::Build(soup.View(), settings);
  ASSERT_TRUE(built.valid());
  const std::vector<std::uint8_t> bytes = built.Serialize();
  // Build writes no file, so the test puts one in place itself, under the same name the cache
  // uses.
  WriteAll(File(), std::vector<char>(bytes.begin(), bytes.end()));
  NavMesh shipped = NavMesh::LoadShipped(soup.View(), settings, dir.path);
  ASSERT_TRUE(shipped.valid());
  EXPECT_EQ(shipped.Serialize(), bytes);

  navtest::Soup moved = soup;
  moved.vertices[5].y += 0.01f;
  EXPECT_FALSE(NavMesh::LoadShipped(moved.View(), settings, dir.path).valid());

  std::vector<char> damaged(bytes.begin(), bytes.end());
  damaged.resize(damaged.size() / 2);
  WriteAll(File(), damaged);
  // Capturing starts only now, so the count covers the damaged load and not the misses above.
  navtest::LogCapture log;
  EXPECT_FALSE(NavMesh::LoadShipped(soup.View(), settings, dir.path).valid());
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(ReadAll(File()), damaged) << "the shipped file is left alone";
}

}  // namespace
