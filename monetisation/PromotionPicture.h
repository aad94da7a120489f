#pragma once
// Promotion pictures are named after their game's place in its table
// ("Icon3", "Ad2"); these read that number back from what an image shows.
#include <string>
#include <string_view>

namespace engine {
class Node;
}

namespace PromotionPicture {

// The last path segment of the picture on the node's Image ("Icon3"), or
// empty when it has none.
std::string NameOn(const engine::Node* node);
// 1..4 for "<prefix>1".."<prefix>4", else 0.
int GameNumber(std::string_view pictureName, std::string_view prefix);
// Puts a picture on the node's Image (logged when it has none).
void Show(engine::Node* node, const std::string& path);

}  // namespace PromotionPicture
