/*
 * Turns hits into fading marks on a ring. Start gathers the child images and builds the sprite
 * names, Hit claims a mark and places it, and Update places the active marks again each frame
 * until they expire. The sign of hitAt tells these steps whether a mark is in use. Before Start
 * has run there are no marks, so a hit shows nothing.
 */
#include "player/DamageIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

LONGSHOT_COMPONENT(DamageIndicator);

namespace {
constexpr float kPi = 3.14159265f;
}

void DamageIndicator::Reflect(engine::FieldVisitor& v) {
  v.Field("radius", radius);
  v.Field("holdTime", holdTime);
  v.Field("fadeTime", fadeTime);
  v.Field("spritePrefix", spritePrefix);
  v.Field("directions", directions);
}

void DamageIndicator::Start() {
  const int most = int(sprites_.size());
  if (directions < 1 || directions > most) {
    engine::Log::Warning("DamageIndicator on '" + node().name() + "': directions " + std::to_string(directions) +
                       " is outside 1.." + std::to_string(most) + "; using 16");
    directions = 16;
  }
  for (int k = 0; k < directions; ++k) {
    // Two digits with a leading zero: 7 gives "07" and 12 gives "12". The limit of 32 names keeps
    // the tens digit a single character.
    sprites_[k] = spritePrefix + char('0' + k / 10) + char('0' + k % 10);
  }
  markCount_ = 0;
  for (int i = 0; i < node().childCount() && markCount_ < kMaxMarks; ++i) {
    engine::Node* child = node().child(i);
    // Placing needs the rect and drawing needs the image, so a child lacking either is skipped
    // without using up a mark.
    if (!child->GetComponent<engine::Image>() || !child->GetComponent<engine::RectTransform>()) continue;
    marks_[markCount_++].view = child;
    child->SetActive(false);
  }
  if (markCount_ == 0)
    engine::Log::Warning("DamageIndicator on '" + node().name() + "': no child image to draw a mark with");
}

float DamageIndicator::BearingDegrees(const engine::Vec3& eye, const engine::Vec3& forward,
                                      const engine::Vec3& from) {
  const float fx = forward.x, fz = forward.z;
  const float dx = from.x - eye.x, dz = from.z - eye.z;
  // Looking straight up or down, or a source directly above or below the eye, leaves no horizontal
  // direction to measure; 0 stands for straight ahead.
  if (fx * fx + fz * fz < 1e-8f || dx * dx + dz * dz < 1e-8f) return 0;
  // The view's right is forward turned a quarter clockwise seen from above
  // (+x when looking along +z): that is clockwise on the ring too.
  const float ahead = fx * dx + fz * dz;
  // Looking along +z at a source on +x gives right 1 and ahead 0, so atan2 yields 90 degrees.
  const float right = fz * dx - fx * dz;
  float deg = std::atan2(right, ahead) * 180 / kPi;
  if (deg < 0) deg += 360;
  // Adding 360 to a tiny negative angle can round to exactly 360, which would break the half-open
  // range.
  return deg >= 360 ? 0 : deg;
}

// Prefers the attacker's active mark, then a free one, then the one hit longest ago. A null
// attacker matches no existing mark, so such hits take separate ones. The result is null only when
// there are no marks.
DamageIndicator::Mark* DamageIndicator::MarkFor(const engine::Node* attacker) {
  Mark* oldest = nullptr;
  for (int i = 0; i < markCount_; ++i) {
    Mark& m = marks_[i];
    if (attacker && m.hitAt >= 0 && m.attacker.get() == attacker) return &m;
  }
  for (int i = 0; i < markCount_; ++i) {
    Mark& m = marks_[i];
    if (m.hitAt < 0) return &m;
    if (!oldest || m.hitAt < oldest->hitAt) oldest = &m;
  }
  return oldest;
}

void DamageIndicator::Hit(const engine::Vec3& from, engine::Node* attacker) {
  Mark* m = MarkFor(attacker);
  if (!m) return;
  m->attacker = attacker;
  m->from = from;
  m->hitAt = float(engine::Time().time);
  if (engine::Node* v = m->view.get()) v->SetActive(true);
  // Placing at once gives the mark its new position, picture and full opacity without waiting for
  // the next Update.
  if (engine::Camera* cam = engine::Camera::Main())
    Place(*m, cam->node().position(), cam->node().forward(), m->hitAt);
}

void DamageIndicator::Place(Mark& m, const engine::Vec3& eye, const engine::Vec3& forward, float now) {
  engine::Node* v = m.view.get();
  if (!v) return;
  // A living attacker is followed; one that is gone leaves its last place.
  if (engine::Node* a = m.attacker.get()) m.from = a->position();
  m.bearing = BearingDegrees(eye, forward, m.from);
  const float rad = m.bearing * kPi / 180;
  // Sine goes to x and cosine to y because the bearing starts at the top and runs clockwise: 90
  // degrees lands at (radius, 0).
  if (auto* rect = v->GetComponent<engine::RectTransform>())
    rect->anchoredPosition = engine::Vec2(std::sin(rad), std::cos(rad)) * radius;
  if (auto* image = v->GetComponent<engine::Image>()) {
    // The modulo wraps the last half step back to picture 0: with 16 directions, 350 degrees gives
    // 15.56, rounds to 16 and becomes 0.
    const int k = int(std::lround(m.bearing / 360 * float(directions))) % directions;
    if (image->sprite != sprites_[k]) image->sprite = sprites_[k];
    const float age = now - m.hitAt;
    // With the default times, an age of 1.2 is 0.3 into the 0.6 fade, so alpha is 0.5. The small
    // minimum avoids dividing by a zero fadeTime.
    image->color.a = age <= holdTime ? 1.0f : std::clamp(1 - (age - holdTime) / std::max(fadeTime, 1e-3f), 0.0f, 1.0f);
  }
}

void DamageIndicator::Update() {
  const float now = float(engine::Time().time);
  engine::Camera* cam = engine::Camera::Main();
  for (int i = 0; i < markCount_; ++i) {
    Mark& m = marks_[i];
    if (m.hitAt < 0) continue;
    if (now - m.hitAt > holdTime + fadeTime) {
      m.hitAt = -1;
      m.bearing = -1;
      m.attacker = nullptr;
      if (engine::Node* v = m.view.get()) v->SetActive(false);
      continue;
    }
    if (cam) Place(m, cam->node().position(), cam->node().forward(), now);
  }
}

int DamageIndicator::ShownCount() const {
  int n = 0;
  for (int i = 0; i < markCount_; ++i) n += marks_[i].hitAt >= 0;
  return n;
}

float DamageIndicator::BearingOf(const engine::Node* attacker) const {
  for (int i = 0; i < markCount_; ++i)
    if (marks_[i].hitAt >= 0 && marks_[i].attacker.get() == attacker) return marks_[i].bearing;
  return -1;
}
