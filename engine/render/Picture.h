#pragma once
// Pictures by resource path: "Graphics/GamePlay/Tick" is the file
// content/pictures/Graphics/GamePlay/Tick.png. A picture that is missing or
// unreadable is logged once, naming the path and the file, and drawn as a
// magenta checker so it is noticed on screen and the game carries on.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;
class PictureGrid;

struct Picture {
  std::string path;
  int width = 0;
  int height = 0;
  int channels = 4;  // 4: RGBA; 1: a single channel (font atlases)
  std::vector<uint8_t> pixels;  // rows top to bottom
  bool missing = false;
  bool smooth = true;  // linear filtering; the checker stays crisp
  uint32_t version = 1;  // bumped when pixels change, so textures re-upload
  // The picture seen as a coarse grid (PictureGrid::Of), made when first
  // asked for; it knows which version it describes.
  mutable std::shared_ptr<const PictureGrid> grid;

  float aspect() const { return height > 0 ? float(width) / float(height) : 1.0f; }
};

// 1x1 white, shared by every library: plain rectangles.
const Picture& WhitePicture();

class PictureLibrary {
 public:
  explicit PictureLibrary(std::filesystem::path contentDir);
  ~PictureLibrary();

  // Loaded on first use; the reference stays valid for the library's life.
  // `user`, when given, is named if the path is refused: a path must stay
  // inside the pictures folder (no absolute path, no "..", no symbolic link
  // out of it); a refused one draws the checker.
  const Picture& Get(std::string_view path, const Node* user = nullptr);
  bool Has(std::string_view path) const;  // the file exists (nothing is loaded)
  std::filesystem::path FileFor(std::string_view path) const;
  const Picture& White() { return WhitePicture(); }
  const Picture& SoftDot();  // round falloff: default particles

  static Picture Checker(std::string path);
  static bool LoadPng(const std::filesystem::path& file, Picture& out, std::string* error);

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string, std::unique_ptr<Picture>> pictures_;
  std::unique_ptr<Picture> softDot_;
};

}  // namespace engine
