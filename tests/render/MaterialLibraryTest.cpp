/*
 * Checks how material definitions in JSON text become Material values, and what is logged when a
 * field is bad. Each test builds a library with no file behind it, starts a LogCapture, passes a
 * document to LoadText and reads the results through Get. One bad field makes LoadText return
 * false, yet the material still loads with its other fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "RenderTestSupport.h"
#include "engine/render/Material.h"

using namespace engine;

namespace {

// No file: only what the test loads (the library's own line about the
// missing file comes before the test listens).
MaterialLibrary Library() { return MaterialLibrary(std::filesystem::path("/nonexistent-content")); }

// One material's surface fields as written, and what it should end up with.
struct SurfaceCase {
  const char* fields;
  float roughness, metal;
  bool good;              // parsed without a message
  const char* message;    // a fragment the message names, when not good
};

// A bad value falls back to that field's default, roughness 1 or metal 0, without touching its
// neighbour: roughness -0.1 beside metal 0.5 ends as 1 and 0.5. The 1e39 row counts as malformed
// rather than out of range, as it is beyond the largest float, about 3.4e38.
TEST(MaterialLibrary, ReadsTheSurfaceLookAndKeepsDefaultsForBadValues) {
  const SurfaceCase cases[] = {
      {R"("roughness": 0.2, "metal": 1)", 0.2f, 1, true, ""},
      {R"("roughness": 0, "metal": 0)", 0, 0, true, ""},
      {R"("roughness": 1)", 1, 0, true, ""},
      {R"()", 1, 0, true, ""},
      {R"("roughness": "shiny")", 1, 0, false, "field \"roughness\" is malformed"},
      {R"("roughness": true)", 1, 0, false, "field \"roughness\" is malformed"},
      {R"("metal": [1])", 1, 0, false, "field \"metal\" is malformed"},
      {R"("roughness": 1.5)", 1, 0, false, "field \"roughness\" is 1.5, outside 0..1"},
      {R"("roughness": -0.1, "metal": 0.5)", 1, 0.5f, false, "field \"roughness\" is -0.1, outside 0..1"},
      {R"("metal": 2)", 1, 0, false, "field \"metal\" is 2, outside 0..1"},
      {R"("roughness": 1e39)", 1, 0, false, "field \"roughness\" is malformed"},
      {R"("roughness": 0.3, "gloss": 4)", 0.3f, 0, false, "unknown field \"gloss\""},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.fields);
    // Every row defines the same material name, so a fresh library keeps one row's values out of
    // the next.
    MaterialLibrary lib = Library();
    rendertest::LogCapture log(LogLevel::Warning);
    // The comma is added only when fields follow, as a trailing one is not valid JSON.
    const std::string doc = std::string(R"({ "materials": { "Tin": { "color": "#808080")") +
                            (c.fields[0] ? ", " : "") + c.fields + " } } }";
    EXPECT_EQ(lib.LoadText(doc, "looks.json"), c.good);
    const Material& m = lib.Get("Tin");
    EXPECT_FLOAT_EQ(m.roughness, c.roughness);
    EXPECT_FLOAT_EQ(m.metal, c.metal);
    if (c.good) {
      // The streamed front() is evaluated only if the check fails, so it is not called on an empty
      // list.
      EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    } else {
      // Requires exactly one message per bad row, and guards the lines[0] reads below.
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_NE(log.lines[0].find("looks.json"), std::string::npos) << log.lines[0];
      EXPECT_NE(log.lines[0].find("material \"Tin\""), std::string::npos) << log.lines[0];
      EXPECT_NE(log.lines[0].find(c.message), std::string::npos) << log.lines[0];
    }
  }
}

TEST(MaterialLibrary, ANormalMapIsNamedTurnedOffOrLeftToTheTexturesName) {
  MaterialLibrary lib = Library();
  rendertest::LogCapture log(LogLevel::Warning);
  // False because of the one malformed entry; the other three materials are still loaded and
  // checked below.
  EXPECT_FALSE(lib.LoadText(R"({ "materials": {
      "ByName":   { "texture": "Textures/Brick" },
      "Named":    { "texture": "Textures/Brick", "normal": "Textures/Bumps" },
      "Off":      { "texture": "Textures/Brick", "normal": "" },
      "Broken":   { "texture": "Textures/Brick", "normal": 3 } } })",
                            "looks.json"));
  EXPECT_FALSE(lib.Get("ByName").normal.has_value());
  EXPECT_EQ(lib.Get("Named").normal, "Textures/Bumps");
  EXPECT_EQ(lib.Get("Off").normal, "");
  EXPECT_FALSE(lib.Get("Broken").normal.has_value()) << "a malformed name keeps the default, the texture's own";
  EXPECT_EQ(log.Count("material \"Broken\" field \"normal\" is malformed"), 1);
}

}  // namespace
