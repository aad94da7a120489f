#include "autoplay/BotAim.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"

namespace {
// Of the error left, the share a hand takes away in one 60 Hz frame: the
// game's own view smoothing follows, so more than this overshoots.
constexpr float kEase = 0.22f;
// The settled stray, as a share of the first one.
constexpr float kTremor = 0.08f;
// How far ahead of a moving target the hand leads: about the delay between
// the eye and the view (the hand's easing and the game's smoothing).
constexpr float kLead = 0.12f;
}  // namespace

float BotAim::YawOf(const engine::Vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

float BotAim::PitchOf(const engine::Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-6f ? glm::degrees(std::asin(std::clamp(v.y / len, -1.0f, 1.0f))) : 0.0f;
}

float BotAim::WrapDeg(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

void BotAim::DrawStray(float scale) {
  const engine::Vec2 d = random_.InsideUnitCircle();
  strayYaw_ = d.x * skill_.aimErrorDeg * scale;
  strayPitch_ = d.y * skill_.aimErrorDeg * scale;
}

BotAim::Turn BotAim::Toward(const engine::Vec3& forward, float yawDeg, float pitchDeg, float dt) {
  const float dYaw = WrapDeg(yawDeg - YawOf(forward));
  const float dPitch = std::clamp(pitchDeg, -80.0f, 80.0f) - PitchOf(forward);
  trackingErrorDeg_ = std::sqrt(dYaw * dYaw + dPitch * dPitch);
  const float ease = 1 - std::pow(1 - kEase, dt * 60);
  Turn t{dYaw * ease, dPitch * ease};
  // The fastest turn a wrist makes, along the turn's own direction.
  const float maxStep = skill_.turnRateDeg * dt;
  const float step = std::sqrt(t.yawDeg * t.yawDeg + t.pitchDeg * t.pitchDeg);
  if (step > maxStep && step > 0) {
    t.yawDeg *= maxStep / step;
    t.pitchDeg *= maxStep / step;
  }
  return t;
}

BotAim::Turn BotAim::AimAt(const engine::Vec3& eye, const engine::Vec3& forward, const engine::Vec3& point,
                           const void* targetId, double now, float dt) {
  if (targetId != target_) {
    target_ = targetId;
    acquiredAt_ = now;
    reacted_ = settled_ = false;
    DrawStray(1);
    nextTremor_ = now;
    lastPoint_ = point;
    pointVelocity_ = engine::Vec3(0);
  } else if (dt > 0) {
    pointVelocity_ += (((point - lastPoint_) / dt) - pointVelocity_) * 0.3f;
    lastPoint_ = point;
  }
  const double sinceSeen = now - acquiredAt_;
  if (sinceSeen < skill_.reactionTime) {
    trackingErrorDeg_ = 180;
    return {};
  }
  reacted_ = true;
  const double aiming = sinceSeen - skill_.reactionTime;
  if (!settled_) {
    // The first stray shrinks to a tremor over the settle time.
    const float keep = std::exp(-float(aiming) / std::max(skill_.settleTime, 0.05f));
    if (keep <= kTremor) {
      settled_ = true;
      DrawStray(kTremor);
      nextTremor_ = now + 0.4;
    }
  } else if (now >= nextTremor_) {
    DrawStray(kTremor);
    nextTremor_ = now + 0.4;
  }
  const float keep = settled_ ? 1.0f : std::exp(-float(aiming) / std::max(skill_.settleTime, 0.05f));
  const engine::Vec3 to = point + pointVelocity_ * kLead - eye;
  return Toward(forward, YawOf(to) + strayYaw_ * keep, PitchOf(to) + strayPitch_ * keep, dt);
}

BotAim::Turn BotAim::LookAlong(const engine::Vec3& forward, const engine::Vec3& direction, float dt,
                               float pitchDeg) {
  target_ = nullptr;
  return Toward(forward, YawOf(direction), pitchDeg, dt);
}
