// Picture paths come from content: they may not reach outside the pictures
// folder. A refused path draws the checker and names the node and scene
// that asked for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "RenderTestSupport.h"
#include "engine/render/Picture.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

TEST(PicturePaths, PathsOutOfThePicturesFolderAreRefusedByName) {
  rendertest::TempDir content{"picture-paths"};
  std::filesystem::create_directories(content.path / "pictures");
  // This path has no ".." in it, so only following the link shows that it leaves the folder. That
  // gives the third case a different message from the two that climb.
  std::filesystem::create_directory_symlink("/etc", content.path / "pictures" / "outside");
  rendertest::World world(content.path);
  Node* icon = world.Add("Icon");
  PictureLibrary pictures(content.path);
  const struct {
    const char* path;
    // Part of the expected warning. "Graphics/../../../x" goes one folder down and three up,
    // ending two above its start, so a leading ordinary folder does not hide the climb.
    const char* message;
  } cases[] = {
      {"../../../../etc/hostname", "climbs out"},
      {"Graphics/../../../x", "climbs out"},
      {"outside/hostname", "leads out of the content folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Made anew for each path, so the count of one line below covers this request alone.
    testsupport::LogCapture log(LogLevel::Warning);
    const Picture& p = pictures.Get(c.path, icon);
    EXPECT_TRUE(p.missing) << "drawn as the checker";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(c.message), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("used by " + icon->Path()), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("in scene \"" + icon->scene().name() + "\""), std::string::npos) << log.lines[0];
  }
  testsupport::LogCapture log(LogLevel::Warning);
  // A missing picture gives the checker as well, so only the log text tells it from a refusal.
  EXPECT_TRUE(pictures.Get("Graphics/Missing", icon).missing);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("no picture"), std::string::npos) << "an ordinary missing picture, as before";
}

}  // namespace
