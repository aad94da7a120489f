/*
 * Rotate steps the icon's picture on a timer, while OnClick works out the package from the picture
 * on the pressed node, so the page that opens follows what is on display, not iconId.
 */
#include "monetisation/GamePromotion.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "monetisation/PromotionPicture.h"
#include "monetisation/StorePage.h"

LONGSHOT_COMPONENT(GamePromotion);

void GamePromotion::Reflect(engine::FieldVisitor& v) {
  v.Field("icon", icon);
  v.Field("iconId", iconId);
  v.Field("packageId", packageId);
}

void GamePromotion::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void GamePromotion::OnEnable() { StartSequence(Rotate()); }

engine::Sequence GamePromotion::Rotate() {
  for (;;) {
    // The wait comes first, so the picture set up in the scene stays for the first 3 s; from the
    // default of 1 the numbers then run 2, 3, 4, 1.
    co_await engine::Wait(kIconSeconds);
    if (iconId == 4) iconId = 0;
    ++iconId;
    PromotionPicture::Show(icon.get(), "Graphics/Icon" + std::to_string(iconId));
  }
}

void GamePromotion::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  if (int game = PromotionPicture::GameNumber(PromotionPicture::NameOn(clicked), "Icon"))
    packageId = std::string(StorePage::kPromotionGames[size_t(game - 1)]);
  StorePage::Open(packageId);
}
