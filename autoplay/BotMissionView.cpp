/*
 * Attach looks up the HUD's texts and panels in a scene; Read then copies what they show, and the
 * getters for readings and results answer from that copy until the next Read. The target text
 * alone decides whether the view counts as attached. A text that is gone leaves its last reading
 * in place.
 */
#include "autoplay/BotMissionView.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace {
engine::Text* TextAt(engine::Scene& scene, std::string_view path) {
  engine::Node* n = scene.Find(path);
  return n ? n->GetComponent<engine::Text>() : nullptr;
}

engine::Node* FindNamed(engine::Node& n, std::string_view name) {
  if (n.name() == name) return &n;
  for (int i = 0; i < n.childCount(); ++i)
    if (engine::Node* f = FindNamed(*n.child(i), name)) return f;
  return nullptr;
}
}  // namespace

bool BotMissionView::Attach(engine::Scene& scene) {
  targets_ = TextAt(scene, "/HUD/Targets");
  healthText_ = TextAt(scene, "/HUD/Health");
  time_ = TextAt(scene, "/HUD/Time");
  success_ = scene.Find("/HUD/MissionSuccess");
  fail_ = scene.Find("/HUD/MissionFail");
  next_ = success_.get() ? FindNamed(*success_.get(), "Next") : nullptr;
  return attached();
}

void BotMissionView::Read() {
  if (engine::Text* t = targets_.get()) tally_ = HudText::ReadTally(t->text);
  if (engine::Text* t = healthText_.get()) health_ = HudText::ReadHealth(t->text);
  if (engine::Text* t = time_.get()) timeText_ = t->text;
  engine::Node* s = success_.get();
  engine::Node* f = fail_.get();
  successShown_ = s && s->activeInHierarchy();
  failShown_ = f && f->activeInHierarchy();
  const engine::Button* next = next_.get() ? next_.get()->GetComponent<engine::Button>() : nullptr;
  // With no Next button there is nothing to wait for, so the success panel counts as settled as
  // soon as it shows.
  successButtonsLive_ = !next || next->interactable;
}
