/*
 * Turns a package id into a store address and hands it to UrlOpener, after Open has looked the id
 * up in the fixed tables.
 */
#include "monetisation/StorePage.h"

#include "engine/core/Log.h"
#include "engine/core/UrlOpener.h"

std::string StorePage::Address(std::string_view packageId) {
  return std::string(kDetailsAddress) + std::string(packageId);
}

bool StorePage::IsKnownPackage(std::string_view packageId) {
  // The whole id must match, letter case included; a table id with something appended is refused.
  if (packageId == kOwnPackage) return true;
  for (auto id : kAdGames)
    if (id == packageId) return true;
  for (auto id : kPromotionGames)
    if (id == packageId) return true;
  return false;
}

bool StorePage::Open(std::string_view packageId) {
  if (!IsKnownPackage(packageId)) {
    engine::Log::Error("<color=red>StorePage:</color> no store page for package \"" + std::string(packageId) +
                       "\"; only the game's own and the promoted games' pages open");
    return false;
  }
  return engine::UrlOpener::Open(Address(packageId));
}
