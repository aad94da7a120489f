#pragma once
// Turns the UI into 2D geometry: the scene's canvases (images with fills,
// texts with markup, button tints), screen fades, the on-screen touch
// controls, the ad network's views and the console overlay. CPU only; the
// render device draws the resulting batch.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/render/Batch2D.h"
#include "engine/render/Font.h"
#include "engine/render/Picture.h"
#include "engine/ui/UILayout.h"

namespace engine {

class Scene;
class TouchControls;
class Image;
class Text;

class UIRenderer {
 public:
  UIRenderer(PictureLibrary& pictures, FontSet& fonts);

  void AddCanvases(const Scene& scene, Vec2 screen, Batch2D& out);
  // ScreenFade components of the scene: those over the UI or those under it.
  void AddFades(const Scene& scene, bool overUI, Vec2 screen, Batch2D& out);
  void AddTouchControls(const TouchControls& touch, Batch2D& out);
  void AddAdOverlay(const AdViewState& state, Vec2 screen, Batch2D& out);
  // The console: recent output lines (markup allowed) above an input line.
  void AddConsole(const std::vector<std::string>& lines, std::string_view inputLine, Vec2 screen, Batch2D& out);

  // Markup text in a rectangle, for overlays.
  void AddText(std::string_view markup, const UIRect& rect, const TextStyle& style, const Color& color, bool bold,
               Batch2D& out, const Font* font = nullptr);

  void AddImage(const Image& image, const UIRect& rect, const Color& tint, Batch2D& out);
  void AddTextWidget(const Text& text, const UIRect& rect, float unitScale, const Color& tint, Batch2D& out);

  size_t lastElementCount() const { return elements_.size(); }

 private:
  struct CachedText {
    std::string text;
    UIRect rect;
    float size = 0;
    Color color;
    int align = 0;
    bool bold = false, wrap = true;
    float lineSpacing = 1;
    std::vector<GlyphQuad> glyphs;
    long usedFrame = 0;
  };
  void Radial(const Picture& pic, const UIRect& r, const Image& image, const Color& c, Batch2D& out);

  PictureLibrary& pictures_;
  FontSet& fonts_;
  std::vector<UIElement> elements_;
  std::unordered_map<const Text*, CachedText> textCache_;
  std::vector<GlyphQuad> scratch_;
  long frame_ = 0;
};

}  // namespace engine
