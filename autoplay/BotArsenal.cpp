/*
 * Picks a weapon for a target's distance from a fixed table of six and answers questions about the
 * one in hand. Observe comes before the Held queries, since they read the read-out it stored,
 * which must stay alive until the next Observe. It also notes whether the held weapon is out of
 * rounds, and Choose passes over such weapons and any not unlocked.
 */
#include "autoplay/BotArsenal.h"

#include <algorithm>
#include <array>

#include "contracts/PrefKeys.h"
#include "contracts/WeaponReadout.h"
#include "engine/core/Node.h"

namespace {

// What a player learns of the shop's weapons by using them. Ranges are the
// distances each is worth drawing for.
constexpr std::array<BotWeaponInfo, 6> kWeapons = {{
    {1, "SCRifle", 0, 300, false},
    {2, "AMRifle", 18, 600, true},
    {3, "CQ16", 0, 80, false},
    {4, "SMG", 0, 40, false},
    {5, "SMG3", 0, 30, false},
    {6, "Slugger", 0, 10, false},
}};

// Most wanted first, for a target far off and for one close by.
constexpr std::array<int, 6> kFarOrder = {2, 1, 3, 4, 5, 6};
constexpr std::array<int, 6> kNearOrder = {3, 4, 6, 5, 1, 2};
constexpr float kFar = 25;

}  // namespace

const BotWeaponInfo* BotArsenal::Info(int id) {
  for (const BotWeaponInfo& w : kWeapons)
    if (w.id == id) return &w;
  return nullptr;
}

const BotWeaponInfo* BotArsenal::InfoByName(std::string_view name) {
  for (const BotWeaponInfo& w : kWeapons)
    if (w.name == name) return &w;
  return nullptr;
}

void BotArsenal::Observe(const WeaponReadout* held, bool switching) {
  held_ = held;
  switching_ = switching;
  const BotWeaponInfo* info = held ? InfoByName(held->node().name()) : nullptr;
  heldId_ = info ? info->id : 0;
  // Judged afresh whenever the weapon is in hand, so one that has gained rounds counts as usable
  // again. An unknown name gives id 0 and leaves the marks alone.
  if (heldId_ && !switching) spent_[heldId_] = HeldIsEmpty();
}

bool BotArsenal::Usable(int id) const { return !spent_[id] && PrefKeys::WeaponUnlocked(id); }

int BotArsenal::Choose(float distance) const {
  // At 15 m with ids 3 and 4 unusable, 6 is skipped because it ends at 10 m, and 5 is taken if
  // usable.
  const auto& order = distance > kFar || distance <= 0 ? kFarOrder : kNearOrder;
  for (int id : order) {
    const BotWeaponInfo* w = Info(id);
    if (!Usable(id) || (distance > 0 && (distance < w->bestFrom || distance > w->bestTo))) continue;
    return id;
  }
  // Nothing suits the distance: anything with rounds left.
  for (int id : kFarOrder)
    if (Usable(id)) return id;
  return 0;
}

bool BotArsenal::HeldIsEmpty() const { return held_ && held_->bulletsLeft <= 0 && held_->ammo <= 0; }

// With a share of 0.25 and a clip of 30, 7 rounds left call for a reload and 8 do not.
bool BotArsenal::HeldNeedsReload(float share) const {
  return held_ && held_->bulletsPerClip > 0 && held_->ammo > 0 &&
         float(held_->bulletsLeft) <= share * float(held_->bulletsPerClip);
}

bool BotArsenal::HeldCanReload() const {
  return held_ && held_->ammo > 0 && held_->bulletsLeft < held_->bulletsPerClip;
}

bool BotArsenal::HeldCanZoom() const { return held_ && held_->canZoom && !held_->zoomIsBlock; }

float BotArsenal::HeldFireInterval() const { return held_ ? std::max(held_->fireRate, 0.05f) : 0.3f; }
