// Console commands for the panels: which panel is on top, saved stars and
// cash, and the store pages the game asked to open.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/UrlOpener.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UILayout.h"
#include "flow/LevelCatalogue.h"
#include "contracts/PrefKeys.h"
#include "flow/SoundManager.h"
#include "flow/TextParse.h"

namespace {

using engine::Args;
using engine::QueryResult;

// The active panels (nodes with a FocusScope) in drawing order.
std::vector<engine::Node*> ActivePanels() {
  // Without an active scene the list is empty. A panel whose scope is disabled or inactive is left
  // out, so being in the tree is not enough.
  std::vector<engine::Node*> out;
  engine::Scene* scene = engine::TheEngine().activeScene();
  if (!scene) return out;
  std::vector<engine::FocusScope*> scopes;
  for (int i = 0; i < scene->rootCount(); ++i) scene->root(i)->GetComponentsInChildren(scopes);
  for (auto* s : scopes)
    if (s->isActiveAndEnabled()) out.push_back(&s->node());
  return out;
}

QueryResult Panel(const Args& a) {
  const auto panels = ActivePanels();
  // The list is in drawing order, so the last entry is the one drawn on top.
  if (a.empty()) return QueryResult::Value(panels.empty() ? "none" : panels.back()->name());
  if (a[0] != "all") return QueryResult::Fail("usage: panel [all]");
  std::string names;
  // The comma goes before every name but the first: panels A and B give "A,B".
  for (auto* p : panels) names += (names.empty() ? "" : ",") + p->name();
  return QueryResult::Value(names.empty() ? "none" : names);
}

QueryResult Stars(const Args& a) {
  // Reading a[0] needs no size check because the registration below asks for exactly one argument.
  const auto level = TextParse::Int(a[0]);
  // The range is checked before the lookup, so PrefKeys::Stars is asked only about levels in the
  // catalogue. The bounds in the message are written out by hand and must change together with the
  // constants.
  if (!level || *level < LevelCatalogue::kFirstLevel || *level > LevelCatalogue::kLastLevel)
    return QueryResult::Fail("expected a level 1..24, got \"" + a[0] + "\"");
  return QueryResult::Value(std::to_string(PrefKeys::Stars(*level)));
}

QueryResult Music(const Args&) {
  engine::Scene* scene = engine::TheEngine().activeScene();
  SoundManager* manager = nullptr;
  // The scene test comes first so that a null scene is never dereferenced, and the search ends at
  // the first root that yields a manager.
  for (int i = 0; scene && !manager && i < scene->rootCount(); ++i)
    manager = scene->root(i)->GetComponentInChildren<SoundManager>(true);
  if (!manager) return QueryResult::Fail("no SoundManager in the scene");
  engine::AudioSource* music = manager->musicSource.get();
  if (!music) return QueryResult::Fail("SoundManager " + manager->node().Path() + " has no music source");
  return QueryResult::Value(music->isPlaying() ? "playing" : "silent");
}

// As a drag would: the value is clamped to the slider's range and its
// change handlers run.
engine::CommandResult Slide(const Args& a) {
  std::string error;
  // FindNode puts its reason for failing into error, which becomes the command's reply.
  engine::Node* n = engine::Console::FindNode(a[0], &error);
  if (!n) return engine::CommandResult::Fail(error);
  auto* slider = n->GetComponent<engine::Slider>();
  if (!slider) return engine::CommandResult::Fail("node " + n->Path() + " has no Slider");
  // A player could not drag such a slider, so the command refuses it as well.
  if (!n->activeInHierarchy() || !slider->interactable)
    return engine::CommandResult::Fail("slider " + n->Path() + " is not active and interactable");
  char* end = nullptr;
  const float value = std::strtof(a[1].c_str(), &end);
  // Each test catches a different input. An empty string leaves end on the terminator and would
  // pass as 0; "0.5x" leaves end on the x; "inf" and "nan" are read completely by strtof, so only
  // isfinite turns them away.
  if (a[1].empty() || *end || !std::isfinite(value)) return engine::CommandResult::Fail("expected a number, got \"" + a[1] + "\"");
  slider->SetValue(value);
  return engine::CommandResult::Ok();
}

QueryResult Urls(const Args&) {
  std::string all;
  for (const auto& u : engine::UrlOpener::opened()) all += (all.empty() ? "" : " ") + u;
  return QueryResult::Value(all.empty() ? "none" : all);
}

// The constant exists for its initializer, which registers the commands during static
// initialization. The two numbers are the fewest and most arguments accepted; the handlers index
// their arguments on the strength of them, so change both together.
const bool registered = [] {
  engine::Console::RegisterQuery("panel", 0, 1, "panel [all] (the top-most active panel, or all of them)", Panel);
  engine::Console::RegisterQuery("stars", 1, 1, "stars N (best stars saved for level N)", Stars);
  engine::Console::RegisterQuery("cash", 0, 0, "cash (the saved cash)",
                                 [](const Args&) { return QueryResult::Value(std::to_string(PrefKeys::Cash.Get())); });
  engine::Console::Register("slide", 2, 2, "slide PATH VALUE (move a slider as a drag would)", Slide);
  engine::Console::RegisterQuery("music", 0, 0, "music (playing or silent: the menu's background music)", Music);
  engine::Console::RegisterQuery("urls", 0, 0, "urls (addresses the game opened, oldest first)", Urls);
  return true;
}();

}  // namespace
