#pragma once
// Baked sky light for the static geometry: a top-down map over the scene,
// built once on the CPU from the triangles of the renderers the sun's
// shadow map draws, and read by the mesh shader with one filtered sample
// per pixel to scale the sky's ambient.
//
// Each texel is a column of the world seen from above. Its triangles give
// three heights: the ground (the lowest surface facing up), the cover (the
// highest surface facing down above the ground: a roof, a floor above, an
// overhang, a crown of leaves) and the standing height (the top of what
// rises from the ground below the cover: a crate, a wall, a step, or the
// ground itself). From those, per texel:
//  - contact: how much of the sky nearby obstacles hide from a point at the
//    standing height, by the horizon in 8 directions over a few metres; the
//    shader fades it out with height above that point, so the foot of a wall
//    is dark and its top is not;
//  - cover amount: the share of covered texels around a covered one, so the
//    inside of a house is darker than under its eaves or in its doorway.
// Moving things are not in the map but read it where they stand.
//
//   AmbientOcclusionMap map;
//   map.Begin(lo, hi, "Mission");           // the casters' world bounds
//   map.AddTriangle(a, b, c, up);           // world space, `up`: outward normal's y
//   map.Finish();
//   upload map.texels() (RGBA8, width() x height()).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class AmbientOcclusionMap {
 public:
  static constexpr float kTexel = 0.5f;      // metres per texel while the scene fits
  static constexpr float kMaxTexel = 1.0f;   // coarsest texel before the extent is clamped
  static constexpr int kMaxTexels = 512;     // per side
  static constexpr float kMaxSpan = 64.0f;   // metres of height the 8-bit heights cover
  static constexpr float kContactReach = 4.0f;  // metres the horizon search looks out
  static constexpr float kCoverReach = 2.0f;    // radius of the cover amount's average
  // How the shader reads it (handed to it as uniforms, so the CPU's SkyAt
  // and the picture agree): contact fades out over this height above the
  // standing height; a point goes from open to under the cover over
  // 1 / kUnderSharpness metres, the last of them at the cover's own height
  // (so a ceiling is under it, the roof's top is not); full cover takes
  // this share of the sky away.
  static constexpr float kContactFade = 1.5f;
  static constexpr float kUnderSharpness = 8.0f;
  static constexpr float kCoverDarkening = 0.55f;

  // Starts a map over these bounds (clamped to what the map can hold, with
  // one log line naming `sceneName` when clamped). Non-finite or inverted
  // bounds give an empty, open map.
  void Begin(const Vec3& lo, const Vec3& hi, std::string_view sceneName);
  // `up` is the y of the triangle's outward unit normal: above 0.3 it faces
  // up (a floor, a top), below -0.3 down (an underside), else it is a side.
  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, float up);
  // Derives the texels from the triangles added since Begin.
  void Finish();

  // The texels, RGBA8 rows of width() from the map's -X,-Z corner: r the
  // contact occlusion, g the standing height, b the cover height (0: no
  // cover), a the cover amount.
  const std::vector<uint8_t>& texels() const { return texels_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 origin() const { return origin_; }  // world x,z of the map's corner
  float texel() const { return texel_; }
  float heightBase() const { return base_; }  // world y of a height byte 0
  float heightSpan() const { return span_; }  // metres a height byte of 255 is above the base
  bool clamped() const { return clamped_; }
  bool empty() const { return triangles_ == 0; }

  // What the shader computes, on the CPU: the share of the sky's light a
  // point at `p` gets (1 open, less under cover or near obstacles), with a
  // bilinear sample like the texture's. Outside the map: 1.
  float SkyAt(const Vec3& p) const;

  // Decoded values of the texel holding world x,z (clamped to the map).
  struct Texel {
    float contact, standing, cover, coverAmount;
  };
  Texel At(float x, float z) const;

 private:
  struct Tri {
    Vec3 a, b, c;
    float up;
  };
  template <class Fn>
  void ForEachTexel(const Tri& t, Fn&& fn) const;
  template <class Fn>
  void ForEachTexelOfSide(const Tri& t, int x0, int x1, int z0, int z1, Fn&& fn) const;
  void FindGround();
  void FindCover();
  void FindStanding();
  void FindContact();
  std::vector<float> Dilated(const std::vector<float>& v, int r) const;
  void FindCoverAmount();
  void Encode();
  float Height(uint8_t b) const { return base_ + float(b) * (span_ / 255.0f); }
  uint8_t HeightByte(float y) const;
  size_t Index(int x, int z) const { return size_t(z) * size_t(width_) + size_t(x); }

  int width_ = 1, height_ = 1;
  Vec2 origin_{0};
  float texel_ = kTexel;
  float base_ = 0, span_ = 1;
  bool clamped_ = false;
  size_t triangles_ = 0;
  std::vector<Tri> tris_;
  std::vector<float> ground_, cover_, standing_, contact_, coverAmount_;
  std::vector<uint8_t> texels_;
};

}  // namespace engine
