// Console commands that need the app's platform services.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/NumberText.h"
#include "contracts/PrefKeys.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/input/FocusNavigator.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"

namespace {

// Region gathers the figures for all of these in one pass over the pixels, and the measure only
// picks which one is returned. MeanColor has no test of its own: it is what remains after the
// others, so a new measure needs a branch before that last return.
enum class RegionMeasure { Brightest, Darkest, MeanColor, MeanLuma, Detail };

// Weighs red, green and blue by the Rec. 709 factors. They add up to 1, so the result stays within
// 0..255, and the added 0.5 rounds to the nearest whole number: pure green (0, 255, 0) gives
// 182.376, which becomes 182. The fourth byte of the pixel is not read.
int Luma(const uint8_t* p) { return int(0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2] + 0.5); }

// Reads the first four arguments as X Y W H and answers with text, or with the reason it could not
// measure. It does not check how many arguments there are, so a caller must pass at least four.
engine::QueryResult Region(const engine::Args& a, RegionMeasure measure) {
  auto* device = engine::TheEngine().Service<engine::RenderDevice>();
  if (!device || !device->drawing()) return engine::QueryResult::Fail("nothing is drawn in this run (use --offscreen)");
  long long r[4];
  for (int i = 0; i < 4; ++i) {
    // Each number may be as large as 2^30, so X plus W can reach 2147483648, one more than a
    // 32-bit int holds. That is why the array is of long long.
    if (!engine::ParseIntIn(a[i], 0LL, 1LL << 30, &r[i]))
      return engine::QueryResult::Fail("expected whole pixels 0.." + std::to_string(1 << 30) + ", got \"" + a[i] + "\"");
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // The frame's own width and height come back with the pixels, so the rectangle is checked
  // against what was really read and not against a requested window size.
  if (!device->ReadPixels(rgba, w, h)) return engine::QueryResult::Fail("the frame could not be read");
  // In 64 bits: a huge width plus x must not wrap back inside the frame.
  if (r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > w || r[1] + r[3] > h)
    return engine::QueryResult::Fail("the rectangle lies outside the " + std::to_string(w) + "x" + std::to_string(h) +
                                     " frame");
  double sum[3] = {0, 0, 0};
  double lumaSum = 0, detailSum = 0;
  // Both start at the far end of the range, so the first pixel replaces them. The check above
  // refuses an empty rectangle, so there is at least one pixel.
  int brightest = 0, darkest = 255;
  for (long long y = r[1]; y < r[1] + r[3]; ++y)
    for (long long x = r[0]; x < r[0] + r[2]; ++x) {
      // Rows follow each other from the top without gaps, four bytes a pixel. In a frame 1280
      // wide, pixel (10, 2) starts at byte (2 * 1280 + 10) * 4 = 10280.
      const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
      const int l = Luma(p);
      brightest = std::max(brightest, l);
      darkest = std::min(darkest, l);
      lumaSum += l;
      // Texture detail: how much a pixel differs from its right and lower
      // neighbours. A flat colour or a smooth gradient scores near 0.
      if (x + 1 < r[0] + r[2]) detailSum += std::abs(l - Luma(p + 4));
      // Adding one row's bytes reaches the pixel directly below. Both neighbour tests stop at the
      // rectangle's edge, not the frame's, so what lies just outside never changes the score and
      // the last row and column make fewer comparisons.
      if (y + 1 < r[1] + r[3]) detailSum += std::abs(l - Luma(p + size_t(w) * 4));
    }
  // Detail is divided by the number of pixels, not of comparisons. Two pixels side by side with
  // luminance 100 and 140 make one step of 40, which gives 40 / 2 = 20.00.
  const double n = double(r[2]) * r[3];
  char buf[64];
  if (measure == RegionMeasure::Brightest) return engine::QueryResult::Value(std::to_string(brightest));
  if (measure == RegionMeasure::Darkest) return engine::QueryResult::Value(std::to_string(darkest));
  if (measure == RegionMeasure::MeanLuma) {
    std::snprintf(buf, sizeof buf, "%.1f", lumaSum / n);
    return engine::QueryResult::Value(buf);
  }
  if (measure == RegionMeasure::Detail) {
    std::snprintf(buf, sizeof buf, "%.2f", detailSum / n);
    return engine::QueryResult::Value(buf);
  }
  // Each channel is averaged on its own and rounded to the nearest whole number, so a mean of
  // 127.6 prints as 128.
  std::snprintf(buf, sizeof buf, "%d,%d,%d", int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5));
  return engine::QueryResult::Value(buf);
}

// Initialising this constant runs the lambda once, and that registers the commands. The handlers
// ask the engine for its services each time they run, because the services are set up later and
// may differ from run to run. The two numbers after a name are the fewest and the most arguments
// it takes, which is what lets a handler read a[0] without checking the size.
const bool registered = [] {
  engine::Console::Register("screenshot", 1, 1, "screenshot FILE.png (needs a window or --offscreen)",
                            [](const engine::Args& a) {
                              auto* device = engine::TheEngine().Service<engine::RenderDevice>();
                              if (!device || !device->drawing())
                                return engine::CommandResult::Fail(
                                    "nothing is drawn in this run (start with --offscreen for pictures)");
                              std::string error;
                              if (!device->Screenshot(a[0], &error)) return engine::CommandResult::Fail(error);
                              return engine::CommandResult::Ok();
                            });
  // A headless run has no window to resize: this stands in for one (a
  // phone of another shape), for layouts that follow the screen.
  engine::Console::Register("screensize", 2, 2, "screensize W H (headless only: the screen the game lays out for)",
                            [](const engine::Args& a) {
                              // A device that is drawing has a size of its own, so this refuses to
                              // set another. No device at all is the normal case here and goes on.
                              auto* device = engine::TheEngine().Service<engine::RenderDevice>();
                              if (device && device->drawing())
                                return engine::CommandResult::Fail("the window or picture sets the size (--size WxH)");
                              int w = 0, h = 0;
                              // Both numbers must parse before anything is set, so a good width
                              // with a bad height leaves the old size in place.
                              if (!engine::ParseIntIn(a[0], 200, 8192, &w) || !engine::ParseIntIn(a[1], 200, 8192, &h))
                                return engine::CommandResult::Fail("expected a size 200..8192 pixels each way");
                              engine::SetScreenSize({float(w), float(h)});
                              // The input system holds a screen size of its own. It gets the same
                              // numbers as the layout, so that positions on the screen mean the
                              // same to both.
                              if (auto* input = engine::TheEngine().Service<engine::InputSystem>())
                                input->SetScreenSize({float(w), float(h)});
                              return engine::CommandResult::Ok();
                            });
  // The widget keyboard and pad act on (its name), "none" without a panel.
  engine::Console::RegisterQuery("focus", 0, 0, "focus (the widget the keys and pad act on)", [](const engine::Args&) {
    auto* nav = engine::TheEngine().Service<engine::FocusNavigator>();
    // A run without a navigator and a navigator with nothing focused give the same answer, "none".
    engine::Node* n = nav ? nav->focused() : nullptr;
    return engine::QueryResult::Value(n ? n->name() : "none");
  });
  // What minimising the window or a phone's home button does: the ad
  // service hears it and the game clock stands still until resumed.
  engine::Console::Register("app", 1, 1, "app pause|resume (the application going to the background and back)",
                            [](const engine::Args& a) {
                              if (a[0] != "pause" && a[0] != "resume")
                                return engine::CommandResult::Fail("expected pause or resume, got \"" + a[0] + "\"");
                              // Any word but "pause" would count as resume in this comparison,
                              // which is why the two words are checked first.
                              engine::TheEngine().SetApplicationPaused(a[0] == "pause");
                              return engine::CommandResult::Ok();
                            });
  engine::Console::RegisterQuery("apppaused", 0, 0, "apppaused (true while the application is paused)",
                                 [](const engine::Args&) {
                                   return engine::QueryResult::Value(
                                       engine::TheEngine().applicationPaused() ? "true" : "false");
                                 });
  // Pictures as data: the brightest pixel (0..255 luminance) and the mean
  // colour of a rectangle of the last drawn frame, top-left origin.
  engine::Console::RegisterQuery("brightest", 4, 4, "brightest X Y W H (max luminance in the last frame)",
                                 [](const engine::Args& a) { return Region(a, RegionMeasure::Brightest); });
  engine::Console::RegisterQuery("meancolor", 4, 4, "meancolor X Y W H (mean r,g,b of the last frame)",
                                 [](const engine::Args& a) { return Region(a, RegionMeasure::MeanColor); });
  // The graphics preset: printed, or set for this run and saved.
  engine::Console::RegisterQuery("graphics", 0, 1, "graphics [low|medium|high] (print or set the graphics preset)",
                                 [](const engine::Args& a) {
                                   // The device may be missing here without an error: the preset
                                   // can still be read from and written to the saved preferences.
                                   auto* device = engine::TheEngine().Service<engine::RenderDevice>();
                                   if (a.empty()) {
                                     if (!device) return engine::QueryResult::Value(PrefKeys::Graphics.Get());
                                     const engine::RenderQuality q = device->quality();
                                     // The device knows its settings but not the name of a preset,
                                     // so the name is found by comparing. Only the render scale,
                                     // the shadows and the light count are compared: after
                                     // `surface normalmaps off` on the medium preset this still
                                     // answers with medium's name.
                                     for (auto p : {engine::GraphicsPreset::Low, engine::GraphicsPreset::Medium,
                                                    engine::GraphicsPreset::High}) {
                                       const engine::RenderQuality r = engine::RenderQuality::For(p);
                                       if (r.renderScale == q.renderScale && r.shadows == q.shadows &&
                                           r.maxLights == q.maxLights)
                                         return engine::QueryResult::Value(engine::PresetName(p));
                                     }
                                     // Reached when the settings in use match none of the three
                                     // presets in those fields.
                                     return engine::QueryResult::Value("Custom");
                                   }
                                   const auto preset = engine::ParsePreset(a[0]);
                                   if (!preset)
                                     return engine::QueryResult::Fail("graphics takes low, medium or high, got \"" + a[0] + "\"");
                                   // Saves the preset's own name and not the typed word, so the
                                   // preference holds one spelling for each preset.
                                   PrefKeys::Graphics.Set(engine::PresetName(*preset));
                                   // Replaces the whole set of settings, so earlier `surface` and
                                   // `ambientocclusion` switches give way to what the preset says.
                                   if (device) device->SetQuality(engine::RenderQuality::For(*preset));
                                   return engine::QueryResult::Value(engine::PresetName(*preset));
                                 });
  // The preset's per-pixel surface look, switched one part at a time for
  // this run (not saved): to compare a view with and without each.
  engine::Console::RegisterQuery(
      "surface", 0, 2, "surface [highlights|normalmaps|smoothing on|off] (print or switch the per-pixel surface look)",
      [](const engine::Args& a) {
        auto* device = engine::TheEngine().Service<engine::RenderDevice>();
        if (!device) return engine::QueryResult::Fail("nothing is drawn in this run");
        // This is a copy: changing it has no effect on the picture until it is handed back through
        // SetQuality.
        engine::RenderQuality q = device->quality();
        // One argument lies within the registered range of 0 to 2, but it names a part without
        // saying on or off, so it is turned down here.
        if (a.size() == 1) return engine::QueryResult::Fail("usage: surface highlights|normalmaps|smoothing on|off");
        if (a.size() == 2) {
          // Points at the chosen field of the local copy, so one assignment below serves all three
          // parts. An unknown word leaves it null, which must be caught before the write.
          bool* part = a[0] == "highlights" ? &q.specular
                       : a[0] == "normalmaps" ? &q.normalMaps
                       : a[0] == "smoothing"  ? &q.fxaa
                                              : nullptr;
          if (!part) return engine::QueryResult::Fail("surface takes highlights, normalmaps or smoothing, got \"" + a[0] + "\"");
          // Checked before the write, since any word other than "on" would otherwise switch the
          // part off.
          if (a[1] != "on" && a[1] != "off") return engine::QueryResult::Fail("expected on or off, got \"" + a[1] + "\"");
          *part = a[1] == "on";
          // The whole copy goes back with one field changed, so the other settings stay and
          // several switches in a row add up.
          device->SetQuality(q);
        }
        auto word = [](bool on) { return on ? "on" : "off"; };
        // Built from the copy after any change, so printing and switching share this line. With
        // all three on, `surface normalmaps off` answers "highlights on, normalmaps off, smoothing
        // on".
        return engine::QueryResult::Value(std::string("highlights ") + word(q.specular) + ", normalmaps " +
                                          word(q.normalMaps) + ", smoothing " + word(q.fxaa));
      });
  // The baked sky light on or off for this run, over the preset's choice:
  // pictures with and without it from one script.
  engine::Console::RegisterQuery("ambientocclusion", 0, 1, "ambientocclusion [on|off] (print or set the baked sky light)",
                                 [](const engine::Args& a) {
                                   auto* device = engine::TheEngine().Service<engine::RenderDevice>();
                                   if (!device) return engine::QueryResult::Fail("ambientocclusion needs a renderer");
                                   engine::RenderQuality q = device->quality();
                                   if (!a.empty()) {
                                     if (a[0] != "on" && a[0] != "off")
                                       return engine::QueryResult::Fail("ambientocclusion takes on or off, got \"" + a[0] + "\"");
                                     q.ambientOcclusion = a[0] == "on";
                                     // Only this field differs from what the device had, so the
                                     // rest of the quality stays. No preference is written, unlike
                                     // with `graphics`.
                                     device->SetQuality(q);
                                   }
                                   return engine::QueryResult::Value(q.ambientOcclusion ? "on" : "off");
                                 });
  engine::Console::RegisterQuery("darkest", 4, 4, "darkest X Y W H (min luminance in the last frame)",
                                 [](const engine::Args& a) { return Region(a, RegionMeasure::Darkest); });
  engine::Console::RegisterQuery("meanluma", 4, 4, "meanluma X Y W H (mean luminance 0..255 of the last frame)",
                                 [](const engine::Args& a) { return Region(a, RegionMeasure::MeanLuma); });
  // One region's mean luminance over another's, in the same frame: how much
  // darker a spot is than one beside it in the same light, whatever the
  // picture's overall brightness.
  engine::Console::RegisterQuery(
      "lumaratio", 8, 8, "lumaratio X Y W H X2 Y2 W2 H2 (mean luminance of the first rectangle over the second's)",
      [](const engine::Args& a) {
        // The eight arguments are cut into two lists of four, each read by Region as its own X Y W
        // H. A failure in either is passed on as it is. No frame is drawn between the two calls,
        // so both measure the same picture.
        const engine::QueryResult first = Region({a.begin(), a.begin() + 4}, RegionMeasure::MeanLuma);
        if (!first.ok) return first;
        const engine::QueryResult second = Region({a.begin() + 4, a.end()}, RegionMeasure::MeanLuma);
        if (!second.ok) return second;
        // Region answers in text with one decimal, so the ratio is worked out from rounded means:
        // 60.0 over 80.0 gives 0.750. A mean of 0.04 arrives as "0.0" and counts as black below,
        // which also keeps the division away from zero.
        const double below = std::stod(second.value);
        if (below <= 0) return engine::QueryResult::Fail("the second rectangle is black");
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", std::stod(first.value) / below);
        return engine::QueryResult::Value(buf);
      });
  engine::Console::RegisterQuery("detail", 4, 4,
                                 "detail X Y W H (mean luminance step between neighbouring pixels: texture, not gradient)",
                                 [](const engine::Args& a) { return Region(a, RegionMeasure::Detail); });
  // What the last frame drew: its triangles, and the detail a static mesh
  // renderer was last given by its distance (what the budget then left out
  // is not told apart here).
  engine::Console::RegisterQuery("triangles", 0, 0, "triangles (drawn in the last frame)", [](const engine::Args&) {
    auto* device = engine::TheEngine().Service<engine::RenderDevice>();
    if (!device || !device->drawing()) return engine::QueryResult::Fail("nothing is drawn in this run (use --offscreen)");
    return engine::QueryResult::Value(std::to_string(device->stats().triangles));
  });
  engine::Console::RegisterQuery("meshdetail", 1, 1, "meshdetail PATH (full, reduced or hidden, as its distance last chose)",
                                 [](const engine::Args& a) {
                                   std::string error;
                                   // The message for a path that leads to no node comes from the
                                   // lookup itself and is passed on unchanged.
                                   engine::Node* n = engine::Console::FindNode(a[0], &error);
                                   if (!n) return engine::QueryResult::Fail(error);
                                   auto* r = n->GetComponent<engine::MeshRenderer>();
                                   if (!r) return engine::QueryResult::Fail(a[0] + " has no MeshRenderer");
                                   static const char* const names[] = {"full", "reduced", "hidden"};
                                   // The detail's numeric value is the index into the names, so
                                   // their order must match that enum's, and a further value there
                                   // needs a name here too.
                                   return engine::QueryResult::Value(names[int(r->lastDetail())]);
                                 });
  return true;
}();

}  // namespace
