/*
 * Turns sound cues into short caption lines on a HUD text. While enabled, the component listens
 * for cues: Hear picks the caption from the clip's name, adds a direction and stores the line with
 * its end time. Update drops lines that have run out and rewrites the text when something changed.
 * Hear and Update meet in lines_ and changed_, so code that alters the lines must set the flag or
 * call Show.
 */
#include "flow/SoundCaptions.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/SoundCues.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"

LONGSHOT_COMPONENT(SoundCaptions);

namespace {

struct CaptionKind {
  std::string_view clipPrefix;
  std::string_view caption;
  bool footstep;
};
// Short words: three lines must fit a small phone at the largest HUD scale.
// The player's own shots and steps are left out: the player knows them;
// steps are captioned only near (footstepRange).
constexpr CaptionKind kKinds[] = {
    {"Sounds/Shot_NPC", "Gunfire", false},
    {"Sounds/Step_", "Footsteps", true},
    {"Sounds/Explosion", "Explosion", false},
    {"Sounds/Alert", "Alert call", false},
    {"Sounds/Taunt", "Shouting", false},
};

// The first matching prefix wins, so a narrower prefix has to stand before a wider one. A clip
// shorter than the prefix just compares unequal.
const CaptionKind* KindOf(std::string_view clip) {
  for (const CaptionKind& k : kKinds)
    if (clip.substr(0, k.clipPrefix.size()) == k.clipPrefix) return &k;
  return nullptr;
}

}  // namespace

void SoundCaptions::Reflect(engine::FieldVisitor& v) {
  v.Field("showSeconds", showSeconds);
  v.Field("footstepRange", footstepRange);
  v.Field("maxLines", maxLines);
}

std::string_view SoundCaptions::Caption(std::string_view clip) {
  const CaptionKind* k = KindOf(clip);
  return k ? k->caption : std::string_view{};
}

std::string_view SoundCaptions::Direction(engine::Vec3 eye, engine::Vec3 forward, engine::Vec3 source) {
  // Height is dropped, so the y of these two vectors holds the world's z.
  const engine::Vec2 f{forward.x, forward.z}, d{source.x - eye.x, source.z - eye.z};
  // Either vector may flatten to nothing, as with a source right overhead, and normalising it
  // would give NaN.
  if (glm::length(d) < 1e-3f || glm::length(f) < 1e-3f) return "ahead";
  // Left-handed axes (+x right, +z forward): the cross product's sign
  // tells right from left.
  const float ahead = glm::dot(glm::normalize(f), glm::normalize(d));
  // Looking along +z, f is (0, 1); a source at +x has d (1, 0), so side is 1 and the answer is
  // "right".
  const float side = f.y * d.x - f.x * d.y;
  // 0.7071 is the cosine of 45 degrees, which makes each of the four directions a quarter of the
  // circle.
  if (ahead > 0.7071f) return "ahead";
  if (ahead < -0.7071f) return "behind";
  return side > 0 ? "right" : "left";
}

void SoundCaptions::OnEnable() {
  text_ = node().GetComponent<engine::Text>();
  // The callback captures this, so the id is kept for OnDisable to remove it again.
  listenerId_ = engine::AddSoundCueListener([this](const engine::SoundCue& c) { Hear(c); });
  changed_ = true;
}

void SoundCaptions::OnDisable() {
  engine::RemoveSoundCueListener(listenerId_);
  listenerId_ = 0;
  lines_.clear();
  // Update does not run on a disabled component, so the emptied text is written here at once.
  Show();
}

engine::Node* SoundCaptions::View() {
  // The search repeats on each call until a listener turns up, then the found node is reused.
  if (!view_) {
    engine::Scene& scene = node().scene();
    for (int i = 0; i < scene.rootCount() && !view_; ++i)
      if (auto* l = scene.root(i)->GetComponentInChildren<engine::AudioListener>()) view_ = &l->node();
  }
  return view_.get();
}

void SoundCaptions::Hear(const engine::SoundCue& cue) {
  const CaptionKind* kind = KindOf(cue.clip);
  if (!kind) return;
  engine::Node* view = View();
  std::string text(kind->caption);
  if (view && cue.spatialBlend > 0) {
    const float distance = glm::length(cue.position - view->position());
    // Steps under half a metre from the view are dropped along with the far ones.
    if (kind->footstep && (distance > footstepRange || distance < 0.5f)) return;
    text += ", ";
    text += Direction(view->position(), view->forward(), cue.position);
  } else if (kind->footstep) {
    return;  // steps heard everywhere alike are the player's own
  }
  const double until = engine::Time().time + showSeconds;
  // The direction is part of the text, so "Gunfire, left" and "Gunfire, right" are separate lines.
  // A repeat is erased and added again at the end, which makes it the newest.
  auto same = std::find_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; });
  if (same != lines_.end()) lines_.erase(same);
  lines_.push_back({std::move(text), until});
  // The limit is at least 1, so the line just added survives even with maxLines at 0.
  if (int(lines_.size()) > std::max(1, maxLines)) lines_.erase(lines_.begin());
  changed_ = true;
}

void SoundCaptions::Update() {
  const double now = engine::Time().time;
  const size_t before = lines_.size();
  std::erase_if(lines_, [&](const Line& l) { return l.until <= now; });
  if (lines_.size() != before) changed_ = true;
  if (changed_) Show();
}

void SoundCaptions::Show() {
  changed_ = false;
  if (!text_) return;
  std::string all;
  for (const Line& l : lines_) all += (all.empty() ? "" : "\n") + l.text;
  text_->text = all;
}

std::vector<std::string> SoundCaptions::Lines() const {
  std::vector<std::string> out;
  for (const Line& l : lines_) out.push_back(l.text);
  return out;
}
