/*
 * Checks two questions asked of a filled UI batch over a 1280 by 720 frame: which rectangle of the
 * scene stays uncovered, and how many of the leading draws merely tint the scene. Each test is a
 * table of cases whose function fills a fresh batch, and a loop that compares the answer with the
 * expected one. Cases share only the pictures made before the table, which they hold by reference.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PictureTestSupport.h"
#include "engine/render/SceneCover.h"

using namespace engine;

namespace {

constexpr Color kBlack{0, 0, 0, 1};

struct Case {
  const char* what;
  std::function<void(Batch2D&)> ui;
  // Left, top, right and bottom edges, not a position and size: {280, 0, 1000, 720} is 720 wide.
  // An empty one means that nothing of the scene shows.
  PixelRect open;
};

TEST(SceneCover, OpaqueBarsFromTheEdgesCutTheSceneDownAndNothingElseDoes) {
  // Opaque but for every fourth column: holes too sharp to draw other
  // than from the texture.
  const Picture tinted = [] {
    Picture p;
    p.width = p.height = 64;
    // Alpha is 0 where x is a multiple of 4, so 16 of the 64 columns are holes.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) p.pixels.insert(p.pixels.end(), {0, 0, 0, uint8_t(x % 4 ? 255 : 0)});
    return p;
  }();
  const Case cases[] = {
      {"no UI", [](Batch2D&) {}, {0, 0, 1280, 720}},
      // The scope: bars past the screen's edges either side of a square.
      {"scope bars",
       [](Batch2D& b) {
         b.Rect({-400, -10}, {280, 730}, kBlack);
         b.Rect({1000, -10}, {1700, 730}, kBlack);
       },
       {280, 0, 1000, 720}},
      {"bars top and bottom", [](Batch2D& b) {
         b.Rect({0, 0}, {1280, 90}, kBlack);
         b.Rect({0, 630}, {1280, 720}, kBlack);
       },
       {0, 90, 1280, 630}},
      // A bar reaching across only once another has cut the open part down.
      {"cut in turn",
       [](Batch2D& b) {
         // This bar starts at row 100, so it spans the open height only after the next one has
         // removed rows 0 to 99. One pass in drawing order would miss it.
         b.Rect({0, 100}, {200, 720}, kBlack);
         b.Rect({0, 0}, {1280, 100}, kBlack);
       },
       {200, 100, 1280, 720}},
      {"half-covered edge pixel stays", [](Batch2D& b) { b.Rect({0, 0}, {99.5f, 720}, kBlack); }, {99, 0, 1280, 720}},
      {"a full fade hides all", [](Batch2D& b) { b.Rect({0, 0}, {1280, 720}, kBlack); }, {}},
      {"see-through", [](Batch2D& b) { b.Rect({0, 0}, {640, 720}, {0, 0, 0, 0.99f}); }, {0, 0, 1280, 720}},
      {"a picture may have holes",
       [&tinted](Batch2D& b) { b.Quad(tinted, {0, 0}, {640, 720}, {0, 0}, {1, 1}, kBlack); },
       {0, 0, 1280, 720}},
      {"short of the full height", [](Batch2D& b) { b.Rect({0, 1}, {640, 720}, kBlack); }, {0, 0, 1280, 720}},
      {"a panel in the middle", [](Batch2D& b) { b.Rect({300, 0}, {900, 720}, kBlack); }, {0, 0, 1280, 720}},
      {"turned", [](Batch2D& b) {
         // It hides columns 0 to 690 from top to bottom, yet cuts nothing because its sides are
         // neither level nor upright.
         const Vec2 p[4] = {{-10, -10}, {700, 0}, {690, 730}, {0, 720}};
         const Vec2 uv[4] = {};
         b.QuadPoints(WhitePicture(), p, uv, kBlack);
       },
       {0, 0, 1280, 720}},
  };
  for (const Case& c : cases) {
    Batch2D ui;
    c.ui(ui);
    EXPECT_EQ(VisibleSceneRect(ui, 1280, 720), c.open) << c.what;
  }
}

TEST(SceneCover, OnlyLeadingSoftOrFrameWideColourTintsTheScene) {
  const Picture vignette = rendertest::Vignette(128);
  // Stripes a texel wide: detail only the texture can draw.
  const Picture stripes = rendertest::MakePicture(64, 64, [](float u, float) {
    // u is a texel centre, so u * 64 is x + 0.5 and truncates to the column: even ones blue, odd
    // ones green.
    return int(u * 64) % 2 ? Color{0, 1, 0, 1} : Color{0, 0, 1, 1};
  });
  const Color dim{0, 0, 0, 0.25f};
  const auto flash = [&](Batch2D& b) { b.Quad(vignette, {0, 0}, {1280, 720}, {0, 0}, {1, 1}, {1, 0, 0, 0.4f}); };
  struct TintCase {
    const char* what;
    std::function<void(Batch2D&)> ui;
    size_t tints;
  };
  const TintCase cases[] = {
      {"no UI", [](Batch2D&) {}, 0},
      {"a dimmed backdrop, then a picture", [&](Batch2D& b) {
         b.Rect({0, 0}, {1280, 720}, dim);
         b.Quad(stripes, {10, 10}, {60, 60}, {0, 0}, {1, 1}, kBlack);
       },
       1},
      {"past the frame's edges", [&](Batch2D& b) { b.Rect({-5, -5}, {1300, 730}, dim); }, 1},
      {"the pain flash's soft cells, then a dim over them", [&](Batch2D& b) {
         flash(b);
         b.Rect({0, 0}, {1280, 720}, dim);
       },
       2},
      // Its sharp edge would be drawn at the scene's resolution.
      {"a panel", [&](Batch2D& b) { b.Rect({100, 100}, {500, 400}, dim); }, 0},
      // A panel in plain colour right after the dim joins its command.
      {"a dim and a panel in one command", [&](Batch2D& b) {
         // Counting the shared command as a tint would take the panel along with the dim, so the
         // answer is 0.
         b.Rect({0, 0}, {1280, 720}, dim);
         b.Rect({100, 100}, {500, 400}, kBlack);
       },
       0},
      {"a picture first", [&](Batch2D& b) {
         b.Quad(stripes, {0, 0}, {1280, 720}, {0, 0}, {1, 1}, kBlack);
         b.Rect({0, 0}, {1280, 720}, dim);
       },
       0},
      {"half the frame in one triangle", [&](Batch2D& b) {
         // The corners span the whole frame but the triangle fills only half, so bounds alone do
         // not make a tint.
         const Vec2 p[3] = {{0, 0}, {1280, 0}, {0, 720}};
         const Vec2 uv[3] = {};
         b.Triangle(WhitePicture(), p, uv, dim);
       },
       0},
      {"text first", [&](Batch2D& b) {
         const Vec2 p[4] = {{0, 0}, {1280, 0}, {1280, 720}, {0, 720}};
         const Vec2 uv[4] = {};
         b.QuadPoints(stripes, p, uv, kBlack, true);
         // The flash counts when it comes first, as above; here the draw before it ends the run at
         // 0.
         flash(b);
       },
       0},
  };
  for (const TintCase& c : cases) {
    Batch2D ui;
    c.ui(ui);
    EXPECT_EQ(SceneTints(ui, 1280, 720), c.tints) << c.what;
  }
}

}  // namespace
