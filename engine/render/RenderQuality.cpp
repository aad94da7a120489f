#include "engine/render/RenderQuality.h"

#include <cctype>
#include <string>

namespace engine {

RenderQuality RenderQuality::For(GraphicsPreset preset) {
  RenderQuality q{1.0f, true, 8, true};
  switch (preset) {
    // Half the frame's width and height, stretched by nearest pixel to
    // even two-by-two blocks: on two software threads the scene's pixels
    // and the stretch's are most of a frame's cost.
    case GraphicsPreset::Low: q = {0.5f, false, 2, false}; break;
    case GraphicsPreset::Medium: q = {0.5f, true, 4, false}; break;
    case GraphicsPreset::High: break;
  }
  // High has no frame budget to keep; the others stay within one on two
  // software threads.
  const bool high = preset == GraphicsPreset::High;
  q.specular = high;
  q.normalMaps = high;
  q.fxaa = high;
  // Detail: Low gives up small things sooner and leaves out the farthest
  // once a frame passes 30k opaque triangles, which the views with a crowd
  // of soldiers do (37k at full detail; the open field 18k, inside a house
  // 16k). Medium's budget is above every fixed view and only holds a
  // crowd much bigger than a level's in check.
  switch (preset) {
    case GraphicsPreset::Low: q.triangleBudget = 30000; q.detailDistance = 0.75f; break;
    case GraphicsPreset::Medium: q.triangleBudget = 45000; break;
    case GraphicsPreset::High: break;
  }
  q.ambientOcclusion = preset != GraphicsPreset::Low;
  // Low and Medium read one texel where filtering reads four in the far
  // textures, which mipmapping keeps from crawling.
  q.filterFar = high;
  return q;
}

const char* PresetName(GraphicsPreset preset) {
  switch (preset) {
    case GraphicsPreset::Low: return "Low";
    case GraphicsPreset::Medium: return "Medium";
    case GraphicsPreset::High: break;
  }
  return "High";
}

std::optional<GraphicsPreset> ParsePreset(std::string_view name) {
  std::string lower;
  for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "low") return GraphicsPreset::Low;
  if (lower == "medium") return GraphicsPreset::Medium;
  if (lower == "high") return GraphicsPreset::High;
  return std::nullopt;
}

}  // namespace engine
