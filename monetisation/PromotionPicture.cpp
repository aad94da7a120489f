/*
 * Reads and writes the sprite path of a node's Image. NameOn cuts the path down to its last
 * segment, which GameNumber turns into a table place, with 0 meaning no game.
 */
#include "monetisation/PromotionPicture.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"

namespace PromotionPicture {

std::string NameOn(const engine::Node* node) {
  const auto* image = node ? node->GetComponent<engine::Image>() : nullptr;
  if (!image) return {};
  const size_t slash = image->sprite.rfind('/');
  return slash == std::string::npos ? image->sprite : image->sprite.substr(slash + 1);
}

int GameNumber(std::string_view pictureName, std::string_view prefix) {
  // Exactly one character may follow the prefix, so "Icon3" gives 3, while "Icon", "Icon12" and
  // "Icon5" give 0.
  if (!pictureName.starts_with(prefix) || pictureName.size() != prefix.size() + 1) return 0;
  const char c = pictureName.back();
  return c >= '1' && c <= '4' ? c - '0' : 0;
}

void Show(engine::Node* node, const std::string& path) {
  auto* image = node ? node->GetComponent<engine::Image>() : nullptr;
  if (!image) {
    engine::Log::Error("<color=red>Promotion:</color> no image to show " + path + " on");
    return;
  }
  image->sprite = path;
}

}  // namespace PromotionPicture
