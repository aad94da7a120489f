/*
 * Runs two independent rotations: the panel's picture advances once per activation, the icon slots
 * on a repeating timer. A press is told apart by the node's name, and the package is then read
 * back from the picture on display, so the counters and the store page cannot disagree.
 */
#include "monetisation/InGameAds.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "monetisation/PromotionPicture.h"
#include "monetisation/StorePage.h"

LONGSHOT_COMPONENT(InGameAds);

int InGameAds::adId = 0;

namespace {
const std::string kIconPath = "Graphics/GamesPromotion/Icons/Icon";
const std::string kAdPath = "Graphics/GamesPromotion/Ads/Ad";
}  // namespace

void InGameAds::Reflect(engine::FieldVisitor& v) {
  v.Field("icon1", icon1);
  v.Field("icon2", icon2);
  v.Field("icon3", icon3);
  v.Field("ad", ad);
  v.Field("icon1Id", icon1Id);
  v.Field("icon2Id", icon2Id);
  v.Field("icon3Id", icon3Id);
  v.Field("packageId", packageId);
}

void InGameAds::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void InGameAds::OnEnable() {
  if (ad) {
    // Wrapping before the step keeps the number in 1..4: 4 becomes 0 and then 1.
    if (adId == 4) adId = 0;
    ++adId;
    PromotionPicture::Show(ad->child(0), kAdPath + std::to_string(adId));
    ad->SetActive(true);
  }
  // The handle is kept for OnDisable; without the cancel, each reactivation would add another
  // timer and the icons would change faster.
  rotation_ = InvokeRepeating([this] { RotateIcons(); }, kIconSeconds, kIconSeconds);
}

void InGameAds::OnDisable() { CancelInvoke(rotation_); }

void InGameAds::RotateIcons() {
  if (icon1) {
    if (icon1Id == 2) icon1Id = 0;
    ++icon1Id;
    PromotionPicture::Show(icon1.get(), kIconPath + std::to_string(icon1Id));
  }
  if (icon2) {
    // This slot alternates between 3 and 4 (4 goes back to 2, then steps to 3) while icon1
    // alternates between 1 and 2, so these two do not show the same game.
    if (icon2Id == 4) icon2Id = 2;
    ++icon2Id;
    PromotionPicture::Show(icon2.get(), kIconPath + std::to_string(icon2Id));
  }
  if (icon3) {
    if (icon3Id == 4) icon3Id = 0;
    ++icon3Id;
    PromotionPicture::Show(icon3.get(), kIconPath + std::to_string(icon3Id));
  }
}

void InGameAds::ChoosePackage(const engine::Node* pictureNode) {
  const std::string picture = PromotionPicture::NameOn(pictureNode);
  int game = PromotionPicture::GameNumber(picture, "Icon");
  if (!game) game = PromotionPicture::GameNumber(picture, "Ad");
  // A picture without a game number leaves packageId as it was.
  if (game) packageId = std::string(StorePage::kAdGames[size_t(game - 1)]);
}

void InGameAds::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Icon1" || name == "Icon2" || name == "Icon3" || name == "Icon4") {
    ChoosePackage(clicked);
    StorePage::Open(packageId);
  } else if (name == "PlayNow") {
    // The button itself has no game picture; its direct parent must be the node that carries it.
    ChoosePackage(clicked->parent());
    if (ad) ad->SetActive(false);
    StorePage::Open(packageId);
  } else if (name == "TryLater") {
    if (ad) ad->SetActive(false);
  }
}
