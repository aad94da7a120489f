#pragma once
// The app-store details pages the game may open: this game's own page (the
// rate prompt) and the two fixed tables of promoted games. The address is the
// store's details address followed by the package id, and only ids from
// these tables are ever put into it, so nothing read from a scene, a picture
// name or the saved game can choose what gets opened.
#include <array>
#include <string>
#include <string_view>

class StorePage {
 public:
  static constexpr std::string_view kDetailsAddress = "https://apps.example.com/store/apps/details?id=";
  static constexpr std::string_view kOwnPackage = "com.longshotgames.longshot";
  // Promoted by InGameAds: game N is picture "IconN" / "AdN".
  static constexpr std::array<std::string_view, 4> kAdGames = {
      "com.longshotgames.starcourier", "com.longshotgames.targetrange", "com.longshotgames.ironconvoy",
      "com.longshotgames.rotorstrike"};
  // Promoted by GamePromotion, other games than the first table.
  static constexpr std::array<std::string_view, 4> kPromotionGames = {
      "com.longshotgames.harbourwatch", "com.longshotgames.desertline", "com.longshotgames.nightpatrol",
      "com.longshotgames.snowpeak"};

  static std::string Address(std::string_view packageId);
  // Opens the page of a package of the tables above; any other id (an
  // empty one included) is refused with a log line and opens nothing.
  static bool Open(std::string_view packageId);
  static bool IsKnownPackage(std::string_view packageId);
};
