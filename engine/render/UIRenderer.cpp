/*
 * Gathers a frame of UI into a Batch2D. BeginCanvases lays the scene out into elements_, and
 * AddCanvasesUpTo walks that list through nextElement_, passing images to AddImage and texts to
 * AddTextWidget, so it has nothing new to add until BeginCanvases has run. Widget texts reuse the
 * glyphs in textCache_ while the compared inputs match, overlay texts do the same through a
 * TextBlock the caller holds, and one-off texts pass through scratch_. Geometry is appended in
 * call order, which is how shadows come before their text and lower fades before higher ones.
 */
#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ScreenFade.h"
#include "engine/ui/Image.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr float kTwoPi = 6.2831853f;

// The point where a ray from the rectangle's centre at `angle` (0 = up,
// clockwise, in screen space y down) leaves the rectangle.
Vec2 EdgePoint(const UIRect& r, float angle) {
  const Vec2 c = r.Center();
  const Vec2 d{std::sin(angle), -std::cos(angle)};
  const float hx = r.width * 0.5f, hy = r.height * 0.5f;
  // The nearer side along the ray wins. In a 200 by 100 rectangle at angle 0, d is (0, -1), so the
  // x test is skipped to avoid dividing by zero and t is 50: the middle of the top edge.
  float t = 1e30f;
  if (std::abs(d.x) > 1e-6f) t = std::min(t, hx / std::abs(d.x));
  if (std::abs(d.y) > 1e-6f) t = std::min(t, hy / std::abs(d.y));
  return c + d * t;
}

}  // namespace

UIRenderer::UIRenderer(PictureLibrary& pictures, FontSet& fonts) : pictures_(pictures), fonts_(fonts) {}

void UIRenderer::AddCanvases(const Scene& scene, Vec2 screen, Batch2D& out) {
  BeginCanvases(scene, screen);
  AddCanvasesUpTo(INT_MAX, out);
}

void UIRenderer::BeginCanvases(const Scene& scene, Vec2 screen) {
  ++frame_;
  elements_.clear();
  nextElement_ = 0;
  UILayout::LayoutScene(scene, screen, elements_);
  // Every 120th frame, entries unused for more than 120 frames go. The keys are plain addresses
  // and are not followed here, so an entry may outlast its Text.
  if (frame_ % 120 == 0)
    std::erase_if(textCache_, [&](const auto& kv) { return kv.second.usedFrame < frame_ - 120; });
}

void UIRenderer::AddCanvasesUpTo(int order, Batch2D& out) {
  // The tint of a button reaches its own graphics only.
  for (; nextElement_ < elements_.size() && elements_[nextElement_].order <= order; ++nextElement_) {
    // The loop stops at the first element of a higher order and the next call resumes there, which
    // relies on LayoutScene listing elements by rising order. The widgets must stay alive from
    // BeginCanvases until this point.
    const UIElement& e = elements_[nextElement_];
    if (e.image) AddImage(*e.image, e.rect, e.tint, out);
    if (e.text) AddTextWidget(*e.text, e.rect, e.unitScale, e.tint, out);
  }
}

void UIRenderer::AddImage(const Image& image, const UIRect& rectIn, const Color& tint, Batch2D& out) {
  const Color c = Mul(image.color, tint);
  // Rejecting empty rectangles here also keeps the divisions by width and height below, and those
  // in Radial, away from zero.
  if (c.a <= 0 || rectIn.width <= 0 || rectIn.height <= 0) return;
  const Picture& pic = image.sprite.empty() ? pictures_.White() : pictures_.Get(image.sprite, &image.node());
  UIRect r = rectIn;
  if (image.preserveAspect && !image.sprite.empty()) {
    const float a = pic.aspect();
    // The rectangle is wider than the picture, so its width shrinks and the rest is split between
    // both sides: a square picture in 200 by 100 becomes 100 wide and moves right by 50.
    if (r.width / r.height > a) {
      const float w = r.height * a;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      const float h = r.width / a;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
  // Linear fills cut the corners and the texture coordinates by the same fraction, so the picture
  // is cropped, not squeezed. A quarter fill from the left of a 200 wide image is 50 wide and
  // shows u from 0 to 0.25.
  Vec2 p0 = r.Min(), p1 = r.Max(), uv0{0, 0}, uv1{1, 1};
  switch (image.fillMethod) {
    case FillMethod::None: break;
    case FillMethod::Horizontal:
      if (f <= 0) return;
      if (image.fillOrigin == 1) {
        p0.x = p1.x - r.width * f;
        uv0.x = 1 - f;
      } else {
        p1.x = p0.x + r.width * f;
        uv1.x = f;
      }
      break;
    case FillMethod::Vertical:
      if (f <= 0) return;
      // Screen y grows downward, so a fill from the top keeps p0 and moves p1.
      if (image.fillOrigin == 1) {
        p1.y = p0.y + r.height * f;
        uv1.y = f;
      } else {
        p0.y = p1.y - r.height * f;
        uv0.y = 1 - f;
      }
      break;
    case FillMethod::Radial360:
      if (f <= 0) return;
      // A full circle covers the whole rectangle, so it falls through to the plain quad.
      if (f < 1) {
        Radial(pic, r, image, c, out);
        return;
      }
      break;
  }
  out.Quad(pic, p0, p1, uv0, uv1, c);
}

// Builds a fan of triangles from the centre to the rectangle's edge. The angles are kept as
// offsets from the start, rising from 0 to the sweep, and take their direction only when the
// points are computed.
void UIRenderer::Radial(const Picture& pic, const UIRect& r, const Image& image, const Color& c, Batch2D& out) {
  // Origins: 0 bottom, 1 right, 2 top, 3 left, as angles from "up" clockwise.
  static const float kOriginAngle[4] = {kTwoPi * 0.5f, kTwoPi * 0.25f, 0, kTwoPi * 0.75f};
  const float start = kOriginAngle[std::clamp(image.fillOrigin, 0, 3)];
  const float sweep = std::clamp(image.fillAmount, 0.0f, 1.0f) * kTwoPi * (image.fillClockwise ? 1.0f : -1.0f);
  // Steps of at most 1/8 turn, split at the corners so edges stay straight.
  std::vector<float> angles{0};
  // Clockwise from the top right corner; for a square these are 45, 135, 225 and 315 degrees.
  const float cornerAngles[4] = {std::atan2(r.width, r.height), kTwoPi * 0.5f - std::atan2(r.width, r.height),
                                 kTwoPi * 0.5f + std::atan2(r.width, r.height), kTwoPi - std::atan2(r.width, r.height)};
  const float total = std::abs(sweep);
  for (int k = 1; k * (kTwoPi / 8) < total; ++k) angles.push_back(k * (kTwoPi / 8));
  for (float corner : cornerAngles)
    for (int turn = 0; turn < 2; ++turn) {
      float rel = image.fillClockwise ? corner - start : start - corner;
      // Adding whole turns keeps the fmod operand positive. Clockwise from the bottom (180
      // degrees), the top right corner at 45 gives -135, which becomes 225.
      rel = std::fmod(rel + kTwoPi * 4, kTwoPi) + turn * kTwoPi;
      if (rel > 0 && rel < total) angles.push_back(rel);
    }
  angles.push_back(total);
  // Corners were added after the steps, so they must be sorted in. A corner that falls on a step
  // only yields a triangle of practically no area.
  std::sort(angles.begin(), angles.end());
  const Vec2 centre = r.Center();
  // Texture coordinates follow the position in the full rectangle, so the picture stays still
  // while the sweep uncovers it.
  auto uvOf = [&](Vec2 p) { return Vec2((p.x - r.x) / r.width, (p.y - r.y) / r.height); };
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    const float a0 = start + (image.fillClockwise ? angles[i] : -angles[i]);
    const float a1 = start + (image.fillClockwise ? angles[i + 1] : -angles[i + 1]);
    const Vec2 p[3] = {centre, EdgePoint(r, a0), EdgePoint(r, a1)};
    const Vec2 uv[3] = {uvOf(p[0]), uvOf(p[1]), uvOf(p[2])};
    out.Triangle(pic, p, uv, c);
  }
}

void UIRenderer::AddTextWidget(const Text& text, const UIRect& rect, float unitScale, const Color& tint, Batch2D& out) {
  if (text.text.empty()) return;
  const Font* regular = fonts_.regular();
  if (!regular) return;
  const Color color = Mul(text.color, tint);
  if (color.a <= 0) return;
  const float size = float(text.fontSize) * unitScale;
  CachedText& cache = textCache_[&text];
  cache.usedFrame = frame_;
  // The tinted colour is part of the key because it is built into the glyphs, so pressing a button
  // lays its text out again. A layout that produced no glyphs is repeated on the next call.
  if (cache.text != text.text || !(cache.rect == rect) || cache.size != size || !(cache.color == color) ||
      cache.align != int(text.alignment) || cache.bold != text.bold || cache.wrap != text.wrap ||
      cache.lineSpacing != text.lineSpacing || cache.glyphs.empty()) {
    cache.text = text.text;
    cache.rect = rect;
    cache.size = size;
    cache.color = color;
    cache.align = int(text.alignment);
    cache.bold = text.bold;
    cache.wrap = text.wrap;
    cache.lineSpacing = text.lineSpacing;
    cache.glyphs.clear();
    TextStyle style{size, text.alignment, text.wrap, text.lineSpacing, unitScale};
    ++layouts_;
    LayoutText(ParseMarkup(text.text, color, text.bold), *regular, *fonts_.bold(), rect, style, cache.glyphs);
  }
  if (text.shadow) {
    Color sc = text.shadowColor;
    // The shadow fades with the text, since its alpha is scaled by the tinted one. Its offset
    // grows with the size, 2 pixels at 48, and is at least 1.
    sc.a *= color.a;
    const float d = std::max(1.0f, size / 24.0f);
    out.Glyphs(cache.glyphs, {d, d}, &sc);
  }
  out.Glyphs(cache.glyphs);
}

void UIRenderer::AddText(std::string_view markup, const UIRect& rect, const TextStyle& style, const Color& color,
                         bool bold, Batch2D& out, const Font* font) {
  const Font* regular = font ? font : fonts_.regular();
  if (!regular) return;
  // A font passed in serves for both weights, so bold runs get the same face.
  const Font* boldFont = font ? font : fonts_.bold();
  // Clearing keeps the buffer's capacity for the next one-off text.
  scratch_.clear();
  ++layouts_;
  LayoutText(ParseMarkup(markup, color, bold), *regular, *boldFont, rect, style, scratch_);
  out.Glyphs(scratch_);
}

namespace {
bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.size == b.size && a.align == b.align && a.wrap == b.wrap && a.lineSpacing == b.lineSpacing &&
         a.tagScale == b.tagScale;
}
}  // namespace

void UIRenderer::AddText(TextBlock& block, std::string_view markup, const UIRect& rect, const TextStyle& style,
                         const Color& color, bool bold, Batch2D& out, const Font* font, bool literal) {
  const Font* regular = font ? font : fonts_.regular();
  if (!regular) return;
  const Font* boldFont = font ? font : fonts_.bold();
  // laidOut, not the presence of glyphs, marks a block as valid, so an empty text is laid out only
  // once. The font is compared as passed, with null standing for the set's own fonts.
  if (!block.laidOut || block.markup != markup || !(block.rect == rect) || !SameStyle(block.style, style) ||
      !(block.color == color) || block.bold != bold || block.font != font || block.literal != literal) {
    block.markup.assign(markup);
    block.rect = rect;
    block.style = style;
    block.color = color;
    block.bold = bold;
    block.font = font;
    block.literal = literal;
    block.glyphs.clear();
    ++layouts_;
    // Literal text becomes a single run without parsing, so any tags in it appear as characters.
    const std::vector<TextRun> runs =
        literal ? std::vector<TextRun>{TextRun{std::string(markup), color, bold, false, 0}} : ParseMarkup(markup, color, bold);
    block.size = LayoutText(runs, *regular, *boldFont, rect, style, block.glyphs);
    block.laidOut = true;
  }
  out.Glyphs(block.glyphs);
}

void UIRenderer::AddFades(const Scene& scene, bool overUI, Vec2 screen, Batch2D& out) {
  std::vector<ScreenFade*> fades;
  for (ScreenFade* f : RenderRegistry::Get().fades.items())
    if (&f->scene() == &scene && f->isActiveAndEnabled() && f->overUI == overUI && f->color.a > 0) fades.push_back(f);
  // A stable sort keeps fades of equal order in their registry order; later ones cover earlier
  // ones.
  std::stable_sort(fades.begin(), fades.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
  for (ScreenFade* f : fades) out.Rect({0, 0}, screen, f->color);
}

}  // namespace engine
