/*
 * Checks, mirrors, saves and re-fits the layout of the touch controls. Conflict judges one control
 * by its footprint, and both Conflicts and the fitting build on it. A saved text goes through
 * Parse, then AdaptArrangement, which scales it to the screen of the defaults and places the
 * controls one at a time, checking each against those already placed. When a place cannot be found
 * the defaults come back whole, so a caller does not get a half-moved layout.
 */
#include "flow/TouchArrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "contracts/PrefKeys.h"

using engine::UIRect;
using engine::Vec2;

namespace {

// The comparisons are strict, so controls that just touch do not overlap: one spanning 0 to 100
// and one starting at 100 are clear of each other.
bool Overlap(const UIRect& a, const UIRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const UIRect& r, Vec2 screen) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.x && r.y + r.height <= screen.y;
}

// Each part must be a finite number to its last character, so "12a" and "1,,2" fail. Empty text
// succeeds with no numbers and one trailing separator is ignored, so callers also check the count.
bool ParseNumbers(std::string_view text, char sep, std::vector<float>& out) {
  out.clear();
  std::string part;
  std::istringstream in{std::string(text)};
  while (std::getline(in, part, sep)) {
    char* end = nullptr;
    const float v = std::strtof(part.c_str(), &end);
    if (part.empty() || *end || !std::isfinite(v)) return false;
    out.push_back(v);
  }
  return true;
}

}  // namespace

// With a height of 720 and buttons of 64 to 220 pixels, maxButton is min(288, 330) = 288, minStick
// is 115 and maxStick is min(432, 528) = 432. The outer max keeps each upper limit from falling
// below its lower one, which std::clamp in AdaptArrangement depends on.
TouchSizeLimits TouchSizeLimits::For(float screenHeight, float minButtonPixels, float maxButtonPixels) {
  TouchSizeLimits l;
  l.minButton = minButtonPixels;
  l.maxButton = std::max(minButtonPixels, std::min(screenHeight * 0.4f, maxButtonPixels * 1.5f));
  l.minStick = std::round(2 * 0.9f * minButtonPixels);
  l.maxStick = std::max(l.minStick, std::min(screenHeight * 0.6f, 2 * maxButtonPixels * 1.2f));
  return l;
}

TouchArrangement::Control* TouchArrangement::Find(std::string_view name) {
  for (Control& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

const TouchArrangement::Control* TouchArrangement::Find(std::string_view name) const {
  // The cast is sound because the other overload changes nothing, and the result is const again on
  // return.
  return const_cast<TouchArrangement*>(this)->Find(name);
}

UIRect TouchArrangement::Footprint(const Control& c) const {
  UIRect f = c.rect;
  // The label strip lies below the button, so just the height grows; the stick has none.
  if (c.name != kStick) f.height += labelHeight;
  return f;
}

// Gives the first hit, in the order edge, read-outs, controls. PushUpClear looks the returned name
// up in that same order.
std::string TouchArrangement::Conflict(size_t index, const std::vector<NamedRect>& readOuts) const {
  const UIRect f = Footprint(controls[index]);
  if (!Inside(f, screen)) return "the screen's edge";
  for (const NamedRect& r : readOuts)
    if (Overlap(f, r.rect)) return r.name;
  for (size_t j = 0; j < controls.size(); ++j)
    if (j != index && Overlap(f, Footprint(controls[j]))) return controls[j].name;
  return {};
}

// Two controls that overlap can be listed twice, once from each side, as each is checked on its
// own.
std::string TouchArrangement::Conflicts(const std::vector<NamedRect>& readOuts) const {
  std::string out;
  for (size_t i = 0; i < controls.size(); ++i) {
    const std::string c = Conflict(i, readOuts);
    if (!c.empty()) out += (out.empty() ? "" : ",") + controls[i].name + "/" + c;
  }
  return out.empty() ? "none" : out;
}

TouchArrangement TouchArrangement::Mirrored() const {
  TouchArrangement m = *this;
  m.leftHanded = !leftHanded;
  // The gap to one side becomes the gap to the other: on a 1280 wide screen, x 40 with width 230
  // moves to 1280 - 40 - 230 = 1010. Mirroring twice gives the start again.
  for (Control& c : m.controls) c.rect.x = screen.x - c.rect.x - c.rect.width;
  return m;
}

// The label height is not written. A parsed layout has it at 0, and AdaptArrangement takes it from
// the defaults.
std::string TouchArrangement::Serialize() const {
  std::string s = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + (leftHanded ? " L1" : " L0");
  for (const Control& c : controls) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " %s:%d,%d,%d,%d,%d", c.name.c_str(), int(std::lround(c.rect.x)),
                  int(std::lround(c.rect.y)), int(std::lround(c.rect.width)), int(std::lround(c.rect.height)),
                  int(std::lround(c.opacity * 100)));
    s += buf;
  }
  return s;
}

std::optional<TouchArrangement> TouchArrangement::Parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<TouchArrangement> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::istringstream in{std::string(text)};
  std::string word;
  std::vector<float> n;
  TouchArrangement a;
  if (!(in >> word) || !ParseNumbers(word, 'x', n) || n.size() != 2 || n[0] < 1 || n[1] < 1)
    return fail("no screen size (WxH) at the start");
  // Both sides are at least 1 here, so the later division by the saved height cannot be by zero.
  a.screen = {n[0], n[1]};
  if (!(in >> word) || (word != "L0" && word != "L1")) return fail("no handedness (L0 or L1) after the size");
  a.leftHanded = word == "L1";
  while (in >> word) {
    const size_t colon = word.find(':');
    if (colon == std::string::npos || colon == 0) return fail("control \"" + word + "\" has no NAME:x,y,w,h,opacity form");
    const std::string name = word.substr(0, colon);
    if (!ParseNumbers(std::string_view(word).substr(colon + 1), ',', n) || n.size() != 5)
      return fail("control " + name + ": expected x,y,w,h,opacity");
    // Position is not checked, since fitting to the current screen moves the control anyway; a
    // size under one pixel is refused.
    if (n[2] < 1 || n[3] < 1 || n[4] < 0 || n[4] > 100) return fail("control " + name + ": size or opacity out of range");
    if (a.Find(name)) return fail("control " + name + " is listed twice");
    // An opacity of 5 would be 0.05 and is raised to kMinOpacity, so a saved control cannot vanish
    // from view.
    a.controls.push_back({name, {n[0], n[1], n[2], n[3]}, std::max(kMinOpacity, n[4] / 100)});
  }
  if (a.controls.empty()) return fail("no controls");
  return a;
}

namespace {

// The saved rectangle on the new screen, kept to the nearer corner.
UIRect MoveToScreen(const UIRect& r, Vec2 from, Vec2 to, float side, float k) {
  // The limits apply to the width alone; the height follows from the saved proportions.
  UIRect out{0, 0, side, side * (r.height / std::max(1.0f, r.width))};
  const Vec2 c = r.Center();
  const float left = r.x * k, right = (from.x - r.x - r.width) * k;
  const float top = r.y * k, bottom = (from.y - r.y - r.height) * k;
  // The centre decides which edge the gap is kept to. From 1280x720 to 1920x1080, k is 1.5: a
  // button at x 1100, 100 wide, has a right gap of 80, which becomes 120, so with side 150 it
  // lands at 1920 - 120 - 150 = 1650.
  out.x = c.x < from.x * 0.5f ? left : to.x - right - out.width;
  out.y = c.y < from.y * 0.5f ? top : to.y - bottom - out.height;
  // The inner max matters when the control is wider than the screen: std::clamp needs an upper
  // bound not below the lower one.
  out.x = std::clamp(out.x, 0.0f, std::max(0.0f, to.x - out.width));
  out.y = std::clamp(out.y, 0.0f, std::max(0.0f, to.y - out.height));
  return out;
}

// Up above whatever the control covers, while it stays on the screen.
bool PushUpClear(TouchArrangement& a, size_t i, const std::vector<NamedRect>& readOuts) {
  // Clearing one blocker can run into the next one above, so the check repeats. Each move goes
  // further up, and the pass count bounds the work.
  for (int pass = 0; pass < 24; ++pass) {
    const std::string hit = a.Conflict(i, readOuts);
    if (hit.empty()) return true;
    UIRect blocker{};
    bool found = false;
    for (const NamedRect& r : readOuts)
      if (r.name == hit) blocker = r.rect, found = true;
    if (!found)
      if (const auto* c = a.Find(hit)) blocker = a.Footprint(*c), found = true;
    if (!found) return false;  // the screen's edge: moving up does not help
    const float gap = 8;
    // The whole footprint has to fit above the blocker: with the blocker at y 500 and a footprint
    // 120 high, the control goes to 500 - 8 - 120 = 372.
    const float y = blocker.y - gap - a.Footprint(a.controls[i]).height;
    if (y < 0) return false;
    a.controls[i].rect.y = y;
  }
  return false;
}

}  // namespace

TouchArrangement AdaptArrangement(const TouchArrangement& saved, const TouchArrangement& defaults,
                                  const std::vector<NamedRect>& readOuts, const TouchSizeLimits& limits) {
  // The copy brings the new screen, label height and handedness; the saved handedness is not
  // carried over.
  TouchArrangement out = defaults;
  out.controls.clear();
  const float k = defaults.screen.y / saved.screen.y;
  // Controls the saved text places come first, in the default order, then
  // the ones it does not know, at their default places.
  std::vector<const TouchArrangement::Control*> unknown;
  for (const auto& d : defaults.controls) {
    const auto* s = saved.Find(d.name);
    if (!s) {
      unknown.push_back(&d);
      continue;
    }
    const bool stick = d.name == TouchArrangement::kStick;
    const float side = std::clamp(s->rect.width * k, stick ? limits.minStick : limits.minButton,
                                  stick ? limits.maxStick : limits.maxButton);
    out.controls.push_back({d.name, MoveToScreen(s->rect, saved.screen, defaults.screen, side, k), s->opacity});
    const size_t i = out.controls.size() - 1;
    if (PushUpClear(out, i, readOuts)) continue;
    // Just the rectangle goes back to the default, so the player's opacity stays. The check that
    // follows sees the controls placed so far, not those still to come.
    out.controls[i].rect = d.rect;
    if (!out.Conflict(i, readOuts).empty()) return defaults;
  }
  for (const auto* d : unknown) {
    out.controls.push_back(*d);
    // These are not pushed up: a control new to the saved text that collides at its default place
    // brings back the whole default layout.
    if (!out.Conflict(out.controls.size() - 1, readOuts).empty()) return defaults;
  }
  // Later controls may have been placed where an earlier one was checked
  // clear; one more look over the whole layout.
  if (out.Conflicts(readOuts) != "none") return defaults;
  return out;
}

std::string_view AspectBucketFor(Vec2 screen) {
  // Longer side over shorter, so 1280x720 and 720x1280 both give 1.78 and share a bucket.
  const float ratio = std::max(screen.x, screen.y) / std::max(1.0f, std::min(screen.x, screen.y));
  std::string_view best = PrefKeys::kTouchLayoutBuckets[0].name;
  // Starts far above a real difference so that the first bucket is taken; on a tie the earlier
  // bucket stays.
  float bestDiff = 1e9f;
  for (const auto& b : PrefKeys::kTouchLayoutBuckets)
    if (std::abs(b.ratio - ratio) < bestDiff) bestDiff = std::abs(b.ratio - ratio), best = b.name;
  return best;
}
