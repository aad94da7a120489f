#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchControls.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/ScreenFade.h"
#include "engine/ui/AdOverlayLayout.h"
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
  float t = 1e30f;
  if (std::abs(d.x) > 1e-6f) t = std::min(t, hx / std::abs(d.x));
  if (std::abs(d.y) > 1e-6f) t = std::min(t, hy / std::abs(d.y));
  return c + d * t;
}

}  // namespace

UIRenderer::UIRenderer(PictureLibrary& pictures, FontSet& fonts) : pictures_(pictures), fonts_(fonts) {}

void UIRenderer::AddCanvases(const Scene& scene, Vec2 screen, Batch2D& out) {
  ++frame_;
  elements_.clear();
  UILayout::LayoutScene(scene, screen, elements_);
  // The tint of a button reaches its own graphics only.
  for (const UIElement& e : elements_) {
    if (e.image) AddImage(*e.image, e.rect, e.tint, out);
    if (e.text) AddTextWidget(*e.text, e.rect, e.unitScale, e.tint, out);
  }
  if (frame_ % 120 == 0)
    std::erase_if(textCache_, [&](const auto& kv) { return kv.second.usedFrame < frame_ - 120; });
}

void UIRenderer::AddImage(const Image& image, const UIRect& rectIn, const Color& tint, Batch2D& out) {
  const Color c = Mul(image.color, tint);
  if (c.a <= 0 || rectIn.width <= 0 || rectIn.height <= 0) return;
  const Picture& pic = image.sprite.empty() ? pictures_.White() : pictures_.Get(image.sprite, &image.node());
  UIRect r = rectIn;
  if (image.preserveAspect && !image.sprite.empty()) {
    const float a = pic.aspect();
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
      if (f < 1) {
        Radial(pic, r, image, c, out);
        return;
      }
      break;
  }
  out.Quad(pic, p0, p1, uv0, uv1, c);
}

void UIRenderer::Radial(const Picture& pic, const UIRect& r, const Image& image, const Color& c, Batch2D& out) {
  // Origins: 0 bottom, 1 right, 2 top, 3 left, as angles from "up" clockwise.
  static const float kOriginAngle[4] = {kTwoPi * 0.5f, kTwoPi * 0.25f, 0, kTwoPi * 0.75f};
  const float start = kOriginAngle[std::clamp(image.fillOrigin, 0, 3)];
  const float sweep = std::clamp(image.fillAmount, 0.0f, 1.0f) * kTwoPi * (image.fillClockwise ? 1.0f : -1.0f);
  // Steps of at most 1/8 turn, split at the corners so edges stay straight.
  std::vector<float> angles{0};
  const float cornerAngles[4] = {std::atan2(r.width, r.height), kTwoPi * 0.5f - std::atan2(r.width, r.height),
                                 kTwoPi * 0.5f + std::atan2(r.width, r.height), kTwoPi - std::atan2(r.width, r.height)};
  const float total = std::abs(sweep);
  for (int k = 1; k * (kTwoPi / 8) < total; ++k) angles.push_back(k * (kTwoPi / 8));
  for (float corner : cornerAngles)
    for (int turn = 0; turn < 2; ++turn) {
      float rel = image.fillClockwise ? corner - start : start - corner;
      rel = std::fmod(rel + kTwoPi * 4, kTwoPi) + turn * kTwoPi;
      if (rel > 0 && rel < total) angles.push_back(rel);
    }
  angles.push_back(total);
  std::sort(angles.begin(), angles.end());
  const Vec2 centre = r.Center();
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
    LayoutText(ParseMarkup(text.text, color, text.bold), *regular, *fonts_.bold(), rect, style, cache.glyphs);
  }
  if (text.shadow) {
    Color sc = text.shadowColor;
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
  const Font* boldFont = font ? font : fonts_.bold();
  scratch_.clear();
  LayoutText(ParseMarkup(markup, color, bold), *regular, *boldFont, rect, style, scratch_);
  out.Glyphs(scratch_);
}

void UIRenderer::AddFades(const Scene& scene, bool overUI, Vec2 screen, Batch2D& out) {
  std::vector<ScreenFade*> fades;
  for (ScreenFade* f : RenderRegistry::Get().fades.items())
    if (&f->scene() == &scene && f->isActiveAndEnabled() && f->overUI == overUI && f->color.a > 0) fades.push_back(f);
  std::stable_sort(fades.begin(), fades.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
  for (ScreenFade* f : fades) out.Rect({0, 0}, screen, f->color);
}

void UIRenderer::AddTouchControls(const TouchControls& touch, Batch2D& out) {
  const auto& stick = touch.stick();
  if (stick.radius > 0) {
    const float r = stick.radius;
    const Color base{1, 1, 1, stick.active ? 0.45f : 0.25f};
    out.Quad(pictures_.Get("Graphics/Touch/StickBase"), stick.base - Vec2(r), stick.base + Vec2(r), {0, 0}, {1, 1}, base);
    const float k = r * 0.45f;
    const Vec2 knob = stick.active ? stick.knob : stick.base;
    out.Quad(pictures_.Get("Graphics/Touch/StickKnob"), knob - Vec2(k), knob + Vec2(k), {0, 0}, {1, 1},
             {1, 1, 1, stick.active ? 0.8f : 0.4f});
  }
  const Picture& button = pictures_.Get("Graphics/Touch/Button");
  for (const auto& b : touch.buttons()) {
    if (!b.active) continue;
    const Vec2 p0{b.rect.x, b.rect.y}, p1{b.rect.x + b.rect.width, b.rect.y + b.rect.height};
    out.Quad(button, p0, p1, {0, 0}, {1, 1}, {1, 1, 1, b.pressed ? 0.75f : 0.4f});
    const float size = std::min(b.rect.height * 0.3f, b.rect.width * 0.22f);
    AddText(b.name, {b.rect.x, b.rect.y, b.rect.width, b.rect.height}, {size, TextAlign::MiddleCenter, false, 1, 1},
            {1, 1, 1, b.pressed ? 1.0f : 0.8f}, true, out);
  }
}

void UIRenderer::AddAdOverlay(const AdViewState& state, Vec2 screen, Batch2D& out) {
  const AdOverlayLayout l = AdOverlayLayout::For(state, screen);
  const float dp = AdOverlayLayout::DpScale(screen);
  if (l.bannerVisible) {
    const UIRect& b = l.banner;
    Color bc = state.bannerColour;
    bc.a = 1;
    out.Rect(b.Min(), b.Max(), bc);
    out.Rect(b.Min(), {b.x + b.width, b.y + 2 * dp}, {1, 1, 1, 0.25f});
    const float tag = b.height * 0.34f;
    out.Rect({b.x + 4 * dp, b.y + 4 * dp}, {b.x + 4 * dp + tag * 1.6f, b.y + 4 * dp + tag}, {1, 0.8f, 0.1f, 1});
    AddText("AD", {b.x + 4 * dp, b.y + 4 * dp, tag * 1.6f, tag}, {tag * 0.8f, TextAlign::MiddleCenter, false, 1, 1},
            {0, 0, 0, 1}, true, out);
    AddText(state.bannerTitle, b, {b.height * 0.36f, TextAlign::MiddleCenter, false, 1, 1}, {1, 1, 1, 1}, true, out);
  }
  if (!l.fullScreen) return;
  out.Rect({0, 0}, screen, {0.03f, 0.03f, 0.05f, 0.96f});
  Color cc = state.colour;
  cc.a = 1;
  const UIRect& c = l.card;
  out.Rect(c.Min(), c.Max(), cc);
  out.Rect({c.x, c.y + c.height * 0.72f}, c.Max(), {0, 0, 0, 0.35f});
  AddText(state.title, {c.x, c.y, c.width, c.height * 0.72f}, {c.height * 0.16f, TextAlign::MiddleCenter, true, 1, 1},
          {1, 1, 1, 1}, true, out);
  AddText(state.advertiser, {c.x, c.y + c.height * 0.72f, c.width, c.height * 0.28f},
          {c.height * 0.09f, TextAlign::MiddleCenter, false, 1, 1}, {1, 1, 1, 0.9f}, false, out);
  if (l.closable) {
    const UIRect& x = l.closeButton;
    out.Quad(pictures_.Get("Graphics/Ads/Close"), x.Min(), x.Max(), {0, 0}, {1, 1}, {1, 1, 1, 1});
  }
  if (l.rewarded) {
    const UIRect& p = l.progressBar;
    out.Rect(p.Min(), p.Max(), {1, 1, 1, 0.2f});
    out.Rect(p.Min(), {p.x + p.width * l.progress, p.y + p.height}, {1, 0.78f, 0.1f, 1});
    const std::string label = l.secondsLeft > 0 ? "Reward in " + std::to_string(l.secondsLeft) + " s" : "Reward earned";
    AddText(label, {16 * dp, 16 * dp, screen.x * 0.5f, 36 * dp}, {22 * dp, TextAlign::MiddleLeft, false, 1, 1},
            {1, 1, 1, 1}, true, out);
  } else {
    AddText("Advertisement", {16 * dp, 16 * dp, screen.x * 0.5f, 36 * dp}, {14 * dp, TextAlign::MiddleLeft, false, 1, 1},
            {1, 1, 1, 0.6f}, false, out);
  }
}

void UIRenderer::AddConsole(const std::vector<std::string>& lines, std::string_view inputLine, Vec2 screen,
                            Batch2D& out) {
  const Font* mono = fonts_.mono();
  if (!mono) return;
  const float size = std::max(12.0f, std::round(screen.y / 45.0f));
  const float lineH = size * mono->lineHeight() / mono->bakeSize();
  const float height = std::round(screen.y * 0.45f);
  out.Rect({0, 0}, {screen.x, height}, {0.02f, 0.03f, 0.05f, 0.86f});
  out.Rect({0, height - lineH - 6}, {screen.x, height}, {0.08f, 0.10f, 0.14f, 0.95f});
  const int rows = std::max(0, int((height - lineH - 10) / lineH));
  const size_t first = lines.size() > size_t(rows) ? lines.size() - size_t(rows) : 0;
  float y = height - lineH - 8 - float(lines.size() - first) * lineH;
  const TextStyle style{size, TextAlign::UpperLeft, false, 1, 1};
  for (size_t i = first; i < lines.size(); ++i, y += lineH)
    AddText(lines[i], {8, y, screen.x - 16, lineH}, style, {0.85f, 0.9f, 0.85f, 1}, false, out, mono);
  // The input line shows literally: no markup from what is being typed.
  const std::string shown = "> " + std::string(inputLine);
  scratch_.clear();
  const Vec2 used = LayoutText({TextRun{shown, {1, 1, 1, 1}, false, false, 0}}, *mono, *mono,
                               {8, height - lineH - 3, screen.x - 16, lineH}, style, scratch_);
  out.Glyphs(scratch_);
  out.Rect({8 + used.x + 1, height - lineH - 1}, {8 + used.x + size * 0.55f, height - 4}, {1, 1, 1, 0.7f});
}

}  // namespace engine
