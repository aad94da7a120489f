#pragma once
// Turns the UI into 2D geometry: the scene's canvases (images with fills,
// texts with markup, button tints) and screen fades, and the text and
// pictures the overlays draw with. CPU only; the render device draws the
// resulting batch.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Batch2D.h"
#include "engine/render/Font.h"
#include "engine/render/Picture.h"
#include "engine/ui/UILayout.h"

namespace engine {

class Scene;
class Image;
class Text;

class UIRenderer {
 public:
  UIRenderer(PictureLibrary& pictures, FontSet& fonts);

  // Every canvas of the scene.
  void AddCanvases(const Scene& scene, Vec2 screen, Batch2D& out);
  // The same in steps, so overlays can go between canvases: BeginCanvases
  // lays the scene out, each AddCanvasesUpTo adds the widgets not added yet
  // whose canvas sortingOrder is at most `order`.
  void BeginCanvases(const Scene& scene, Vec2 screen);
  void AddCanvasesUpTo(int order, Batch2D& out);
  // ScreenFade components of the scene: those over the UI or those under it.
  void AddFades(const Scene& scene, bool overUI, Vec2 screen, Batch2D& out);

  // Markup text in a rectangle, laid out on every call.
  void AddText(std::string_view markup, const UIRect& rect, const TextStyle& style, const Color& color, bool bold,
               Batch2D& out, const Font* font = nullptr);
  // Text an overlay keeps from frame to frame: laid out again only when the
  // text, its rectangle, style or colour changed.
  struct TextBlock {
    std::string markup;
    UIRect rect;
    TextStyle style;
    Color color;
    bool bold = false;
    const Font* font = nullptr;
    bool literal = false;  // no markup: shown as typed
    std::vector<GlyphQuad> glyphs;
    Vec2 size{0};  // of the laid-out block
    bool laidOut = false;
  };
  void AddText(TextBlock& block, std::string_view markup, const UIRect& rect, const TextStyle& style,
               const Color& color, bool bold, Batch2D& out, const Font* font = nullptr, bool literal = false);

  const Picture& GetPicture(std::string_view name) { return pictures_.Get(name); }
  const Picture& White() { return pictures_.White(); }
  FontSet& fonts() { return fonts_; }

  void AddImage(const Image& image, const UIRect& rect, const Color& tint, Batch2D& out);
  void AddTextWidget(const Text& text, const UIRect& rect, float unitScale, const Color& tint, Batch2D& out);

  size_t lastElementCount() const { return elements_.size(); }
  // Text layouts done so far (widgets, overlays, one-off texts alike).
  long layoutCount() const { return layouts_; }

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
  size_t nextElement_ = 0;  // the first element BeginCanvases laid out that is not added yet
  long layouts_ = 0;
  std::unordered_map<const Text*, CachedText> textCache_;
  std::vector<GlyphQuad> scratch_;
  long frame_ = 0;
};

}  // namespace engine
