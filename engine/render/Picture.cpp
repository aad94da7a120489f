/*
 * Turns resource paths into RGBA pictures and keeps every result, failures included, so a path is
 * read and logged once. Get checks that the path stays inside the folder, then that the file
 * exists, then decodes it; a failure at any stage stores a checker instead. Pictures sit behind
 * unique_ptr, so returned references survive the map's growth. The white picture and the soft dot
 * are built in code on first use.
 */
#include "engine/render/Picture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/ContentPath.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace engine {

PictureLibrary::PictureLibrary(std::filesystem::path contentDir) : root_(std::move(contentDir) / "pictures") {}
PictureLibrary::~PictureLibrary() = default;

std::filesystem::path PictureLibrary::FileFor(std::string_view path) const {
  // Leading slashes go first because joining an absolute path to root_ would replace root_. The
  // extension test is case-sensitive: "Tick" and "Tick.png" give the same file, but "Tick.PNG"
  // becomes "Tick.PNG.png".
  std::string p(path);
  while (!p.empty() && p.front() == '/') p.erase(0, 1);
  if (p.size() < 4 || p.compare(p.size() - 4, 4, ".png") != 0) p += ".png";
  return root_ / p;
}

bool PictureLibrary::Has(std::string_view path) const {
  // With an error code, a file system failure counts as absent instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(FileFor(path), ec);
}

bool PictureLibrary::LoadPng(const std::filesystem::path& file, Picture& out, std::string* error) {
  int w = 0, h = 0, n = 0;
  // Asking for 4 makes stb_image expand every file to RGBA, whatever channel count it reports in
  // n.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
    return false;
  }
  out.width = w;
  out.height = h;
  out.channels = 4;
  out.pixels.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return true;
}

Picture PictureLibrary::Checker(std::string path) {
  Picture p;
  p.path = std::move(path);
  p.width = p.height = 8;
  p.missing = true;
  p.smooth = false;
  p.pixels.resize(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Squares are two texels wide: in the top row x 0 and 1 are on, 2 and 3 off.
      const bool on = ((x / 2) + (y / 2)) % 2 == 0;
      uint8_t* px = &p.pixels[size_t(y * 8 + x) * 4];
      px[0] = on ? 255 : 40;
      px[1] = on ? 0 : 40;
      px[2] = on ? 220 : 40;
      px[3] = 255;
    }
  return p;
}

const Picture& PictureLibrary::Get(std::string_view path, const Node* user) {
  // The key is the path as given, so "A/B" and "A/B.png" are separate entries for one file.
  auto it = pictures_.find(std::string(path));
  if (it != pictures_.end()) return *it->second;
  auto pic = std::make_unique<Picture>();
  const std::filesystem::path file = FileFor(path);
  std::string error;
  std::error_code ec;
  std::string refusal;
  std::string relative(path);
  while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
  // A path with leading slashes is judged as relative to the pictures folder; one that is empty or
  // only slashes is passed as it came.
  if (!ResolveInsideContent(root_, relative.empty() ? std::string(path) : relative, &refusal)) {
    const std::string by = user ? " used by " + user->Path() + " in scene \"" + user->scene().name() + "\"" : "";
    Log::Warning("<color=orange>Picture:</color> picture path " + refusal + by + "; drawing a checker instead");
    *pic = Checker(std::string(path));
  } else if (!std::filesystem::is_regular_file(file, ec)) {
    Log::Warning("<color=orange>Picture:</color> no picture \"" + std::string(path) + "\" (" + file.string() +
                 "); drawing a checker instead");
    *pic = Checker(std::string(path));
  } else if (!LoadPng(file, *pic, &error)) {
    Log::Warning("<color=orange>Picture:</color> cannot read \"" + std::string(path) + "\" (" + file.string() +
                 "): " + error + "; drawing a checker instead");
    *pic = Checker(std::string(path));
  }
  pic->path = std::string(path);
  // Taken before the move below empties pic; the Picture itself stays where it is.
  const Picture& ref = *pic;
  pictures_.emplace(std::string(path), std::move(pic));
  return ref;
}

const Picture& WhitePicture() {
  static const Picture white = [] {
    Picture p;
    p.path = "<white>";
    p.width = p.height = 1;
    p.pixels = {255, 255, 255, 255};
    p.smooth = false;
    return p;
  }();
  return white;
}

const Picture& PictureLibrary::SoftDot() {
  if (!softDot_) {
    softDot_ = std::make_unique<Picture>();
    Picture& p = *softDot_;
    p.path = "<soft dot>";
    p.width = p.height = 32;
    p.pixels.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Maps texel centres to -1..1: x = 0 gives -0.96875, and 15 and 16 give -0.03125 and
        // 0.03125, so the dot is symmetric.
        const float dx = (x + 0.5f) / 16 - 1, dy = (y + 0.5f) / 16 - 1;
        const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
        // Alpha falls with the square: halfway out it is 0.25, stored as 64. Distance is capped at
        // 1, so the corners are fully clear.
        const float a = (1 - d) * (1 - d);
        uint8_t* px = &p.pixels[size_t(y * 32 + x) * 4];
        // White even where clear, so filtering does not darken the rim.
        px[0] = px[1] = px[2] = 255;
        px[3] = uint8_t(std::lround(a * 255));
      }
  }
  return *softDot_;
}

}  // namespace engine
