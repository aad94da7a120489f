// The HUD's marks toward whoever hurt the player: their bearing matches the
// view's own idea of left and right, they follow the attacker as it moves,
// one attacker keeps one mark, and they fade away.
#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "contracts/DamageHit.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "player/DamageIndicator.h"

using playertest::PlayerWorld;

namespace {

TEST(DamageIndicator, BearingIsClockwiseFromAheadInTheViewsOwnFrame) {
  struct Case {
    float yawDegrees;  // of the view
    engine::Vec3 localOffset;  // of the attacker, in the view's frame (x right, z ahead)
    float bearing;
  };
  const Case cases[] = {
      {0, {0, 0, 5}, 0},     {0, {5, 0, 0}, 90},    {0, {0, 0, -5}, 180}, {0, {-5, 0, 0}, 270},
      {90, {5, 0, 0}, 90},   {-135, {-3, 0, 3}, 315}, {30, {0, 7, 4}, 0},  // height does not count
  };
  for (const Case& c : cases) {
    const engine::Quat q = glm::angleAxis(glm::radians(c.yawDegrees), engine::Vec3(0, 1, 0));
    const engine::Vec3 eye(3, 1.6f, -2);
    const engine::Vec3 from =
        eye + engine::Right(q) * c.localOffset.x + engine::Up(q) * c.localOffset.y + engine::Forward(q) * c.localOffset.z;
    EXPECT_NEAR(DamageIndicator::BearingDegrees(eye, engine::Forward(q), from), c.bearing, 0.01f)
        << "yaw " << c.yawDegrees << " offset " << c.localOffset.x << "," << c.localOffset.z;
  }
}

// Every hit kicks the view by up to about 15 degrees, and the marks are
// drawn in the kicked view: bearings are checked to that.
constexpr float kKick = 20;

struct Marks {
  PlayerWorld w;
  DamageIndicator* marks = nullptr;
  engine::Node* cam = nullptr;
  Marks() {
    w.Settle();
    marks = w.player->damageDirectionObj->GetComponent<DamageIndicator>();
    cam = &engine::Camera::Main()->node();
  }
  engine::Node* Attacker(const char* name, engine::Vec3 localOffset) {
    engine::Node* n = w.scene->CreateNode(name);
    n->SetPosition(cam->position() + engine::Right(cam->rotation()) * localOffset.x +
                   engine::Forward(cam->rotation()) * localOffset.z);
    return n;
  }
  void HitFrom(engine::Node* attacker, float damage = 5) {
    DamageHit hit;
    hit.damage = damage;
    hit.attacker = attacker;
    hit.attackerPos = attacker->position();
    w.player->ReceiveHit(hit);
  }
};

TEST(DamageIndicator, AHitFromTheRightShowsAMarkOnTheRightThatFollowsTheAttacker) {
  Marks m;
  ASSERT_NE(m.marks, nullptr) << "the player prefab's HUD has the damage marks";
  EXPECT_EQ(m.marks->ShownCount(), 0);
  engine::Node* soldier = m.Attacker("Soldier", {8, 0, 0});
  m.HitFrom(soldier);
  m.w.Frames(1);
  ASSERT_EQ(m.marks->ShownCount(), 1);
  EXPECT_NEAR(m.marks->BearingOf(soldier), 90, kKick);

  engine::Node* shown = nullptr;
  for (int i = 0; i < m.w.player->damageDirectionObj->childCount(); ++i)
    if (m.w.player->damageDirectionObj->child(i)->activeSelf()) shown = m.w.player->damageDirectionObj->child(i);
  ASSERT_NE(shown, nullptr);
  const auto* rect = shown->GetComponent<engine::RectTransform>();
  EXPECT_GT(rect->anchoredPosition.x, 100) << "on the right of the crosshair";
  EXPECT_NEAR(rect->anchoredPosition.y, 0, 45);
  const std::string sprite = shown->GetComponent<engine::Image>()->sprite;
  EXPECT_TRUE(sprite == "Graphics/GamePlay/DamageMark03" || sprite == "Graphics/GamePlay/DamageMark04" ||
              sprite == "Graphics/GamePlay/DamageMark05")
      << sprite << ": points right";

  // The attacker walks round behind: the mark goes with it.
  soldier->SetPosition(m.cam->position() - engine::Forward(m.cam->rotation()) * 8.0f);
  m.w.Frames(1);
  EXPECT_NEAR(m.marks->BearingOf(soldier), 180, kKick);
  EXPECT_LT(rect->anchoredPosition.y, -100) << "below the crosshair";
}

TEST(DamageIndicator, OneMarkPerAttackerAndTheyFadeOut) {
  Marks m;
  engine::Node* a = m.Attacker("A", {0, 0, -6});
  engine::Node* b = m.Attacker("B", {-6, 0, 0});
  m.HitFrom(a);
  m.w.Seconds(0.5f);
  m.HitFrom(a);
  m.HitFrom(b);
  m.w.Frames(1);
  EXPECT_EQ(m.marks->ShownCount(), 2) << "the second hit of A refreshed its mark";
  EXPECT_NEAR(m.marks->BearingOf(b), 270, kKick);

  // Damage with no source (a fall) adds nothing.
  m.w.player->ApplyDamage(3, nullptr, false);
  m.w.Frames(1);
  EXPECT_EQ(m.marks->ShownCount(), 2);

  m.w.Seconds(m.marks->holdTime + 0.5f * m.marks->fadeTime);
  EXPECT_EQ(m.marks->ShownCount(), 2) << "still fading";
  m.w.Seconds(m.marks->fadeTime);
  EXPECT_EQ(m.marks->ShownCount(), 0);
  for (int i = 0; i < m.w.player->damageDirectionObj->childCount(); ++i)
    EXPECT_FALSE(m.w.player->damageDirectionObj->child(i)->activeSelf());
}

}  // namespace
