/*
 * Lays out the open console from the bottom of its band upwards: the input strip, then as many
 * output rows as fit above it. Draw and PointerDown both take the band from BandHeight, so the
 * area drawn and the area that takes pointers agree. While the view is closed nothing is drawn and
 * pointers are refused; without a mono font Draw gives up too.
 */
#include "engine/render/ConsoleOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/Batch2D.h"
#include "engine/ui/ConsoleView.h"

namespace engine {

// One line in about 28 of the window's height, never under 16 px (a phone
// held sideways) nor over 30 px.
float ConsoleOverlay::TextSize(float windowHeight) { return std::clamp(std::round(windowHeight / 28.0f), 16.0f, 30.0f); }

float ConsoleOverlay::BandHeight(float windowHeight) { return std::round(windowHeight * 0.55f); }

bool ConsoleOverlay::PointerDown(int64_t, Vec2 pos, Vec2 screen) {
  return view_.open() && pos.y < BandHeight(screen.y);
}

void ConsoleOverlay::Draw(UIRenderer& ui, Vec2 screen, Batch2D& out) {
  if (!view_.open()) return;
  const Font* mono = ui.fonts().mono();
  if (!mono) return;
  const float size = TextSize(screen.y);
  const float lineH = std::ceil(size * mono->lineHeight() / mono->bakeSize());
  const float height = BandHeight(screen.y);
  const float pad = std::round(size * 0.4f);
  out.Rect({0, 0}, {screen.x, height}, {0.02f, 0.03f, 0.05f, 0.9f});
  out.Rect({0, height - lineH - pad}, {screen.x, height}, {0.08f, 0.10f, 0.14f, 0.95f});
  // With a band 396 high, lineH 31 and pad 10, (396 - 31 - 20) / 31 leaves 11 rows. A tiny window
  // still gets one.
  const int rows = std::max(1, int((height - lineH - 2 * pad) / lineH));
  view_.SetVisibleRows(rows);
  const auto& lines = view_.lines();
  const size_t first = view_.FirstShown();
  // first must not pass lines.size(), since the subtraction is unsigned.
  const size_t shown = std::min(lines.size() - first, size_t(rows));
  rows_.resize(size_t(rows));
  const TextStyle style{size, TextAlign::UpperLeft, false, 1, 1};
  // Fewer lines than rows sit against the input strip, not at the top of the band.
  float y = height - lineH - pad - float(shown) * lineH;
  for (size_t i = 0; i < shown; ++i, y += lineH)
    ui.AddText(rows_[i], lines[first + i], {pad, y, screen.x - 2 * pad, lineH}, style, {0.85f, 0.9f, 0.85f, 1}, false,
               out, mono);
  if (view_.scrollBack() > 0) {
    const std::string more = "-- " + std::to_string(view_.scrollBack()) + " more below (PageDown) --";
    ui.AddText(more_, more, {pad, height - lineH - pad * 0.5f, screen.x - 2 * pad, lineH},
               {size, TextAlign::UpperRight, false, 1, 1}, {1, 0.85f, 0.4f, 1}, false, out, mono, true);
  }
  // The input line shows literally: no markup from what is being typed.
  const std::string shownInput = "> " + view_.input();
  const float inputY = height - lineH - pad * 0.5f;
  ui.AddText(input_, shownInput, {pad, inputY, screen.x - 2 * pad, lineH}, style, {1, 1, 1, 1}, false, out, mono, true);
  // The cursor's place comes from input_.size, so the input line has to be laid out by AddText
  // first.
  const float cursorX = pad + input_.size.x + 1;
  out.Rect({cursorX, inputY + lineH * 0.1f}, {cursorX + size * 0.55f, inputY + lineH * 0.9f}, {1, 1, 1, 0.7f});
}

}  // namespace engine
