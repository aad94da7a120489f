/*
 * Registers console commands and queries that drive a running mission and its menus and report on
 * them. A handler checks its text arguments, finds nodes or components in the active scene, then
 * acts through SendHit, the player's ApplyDamage, GameUI's handlers, a button's Click or the ad
 * network instead of setting the outcome itself. A bad argument or a missing target returns a
 * failure message before anything is done. The constant at the end runs the registration during
 * start-up.
 */
#include "flow/ConsoleCommands.h"

#include <cstdio>
#include <cstdlib>

#include <glm/geometric.hpp>

#include "contracts/DamageHit.h"
#include "enemies/CharacterDamage.h"
#include "enemies/LocationDamage.h"
#include "engine/ads/AdNetwork.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/NumberText.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusScope.h"
#include "flow/GameUI.h"
#include "flow/LevelManager.h"
#include "monetisation/AdsManager.h"
#include "player/FPSPlayer.h"

namespace {

using engine::Args;
using engine::CommandResult;
using engine::Node;
using engine::QueryResult;
namespace Console = engine::Console;

// Far beyond any soldier's hit points: one call is always lethal.
constexpr float kLethalDamage = 1e6f;

// Returns the first T found, taking the roots in order. Null means either that no scene is active
// or that none of its roots holds one; callers cannot tell the two apart.
template <class T>
T* FindInScene() {
  engine::Scene* scene = engine::TheEngine().activeScene();
  if (!scene) return nullptr;
  for (int i = 0; i < scene->rootCount(); ++i)
    if (T* t = scene->root(i)->GetComponentInChildren<T>(true)) return t;
  return nullptr;
}

// Appends matches depth first, a parent before its children. An inactive node ends the descent,
// since nothing below it is active in the hierarchy either. A node with the right name but no
// Button is passed over, yet its children are still searched.
void CollectButtons(Node& node, const std::string& name, std::vector<engine::Button*>& out) {
  if (!node.activeInHierarchy()) return;
  if (node.name() == name)
    if (auto* b = node.GetComponent<engine::Button>()) out.push_back(b);
  for (int i = 0; i < node.childCount(); ++i) CollectButtons(*node.child(i), name, out);
}

// Any other spelling, "TRUE" included, gives no value, so callers can tell a wrong word from
// false.
std::optional<bool> ParseBool(const std::string& s) {
  if (s == "true" || s == "1" || s == "on") return true;
  if (s == "false" || s == "0" || s == "off") return false;
  return std::nullopt;
}

// Returns the address of GameUI's own flag, so the touchflag query reads its live value. Touch
// uses the result only to check the name; null means an unknown one.
bool* TouchFlag(const std::string& name) {
  if (name == "fire") return &GameUI::doFire;
  if (name == "zoom") return &GameUI::doZoom;
  if (name == "weapon") return &GameUI::switchWeapon;
  if (name == "jump") return &GameUI::doJump;
  if (name == "crouch") return &GameUI::doCrouch;
  if (name == "sprint") return &GameUI::doSprint;
  return nullptr;
}

// The lethal hit goes in where a shot would, so onDie, the HUD's counter and
// the headshot rule run exactly as in play.
CommandResult Kill(const Args& a) {
  std::string error;
  Node* target = Console::FindNode(a[0], &error);
  if (!target) return CommandResult::Fail(error);
  // One or two arguments are registered for this command, so size 2 means the second was given,
  // and it must be "head".
  const bool head = a.size() == 2;
  if (head && a[1] != "head") return CommandResult::Fail("usage: kill PATH [head]");
  if (!target->activeInHierarchy()) return CommandResult::Fail("node " + target->Path() + " is not active");
  FPSPlayer* player = FindInScene<FPSPlayer>();
  // A scene without a player still gets the hit: the attacker stays null, and the body branch then
  // uses the origin and +Z.
  Node* attacker = player ? &player->node() : nullptr;

  if (head) {
    std::vector<LocationDamage*> zones;
    target->GetComponentsInChildren(zones);
    LocationDamage* zone = nullptr;
    // There is no break, so with several head zones the last one collected takes the hit.
    for (auto* z : zones)
      if (z->isHeadZone()) zone = z;
    if (!zone) return CommandResult::Fail("node " + target->Path() + " has no head zone (LocationDamage with headShot)");
    // A zone without an owner is still hit; only an owner already dead stops the command.
    CharacterDamage* character = zone->owner();
    if (character && character->isDead()) return CommandResult::Fail("target " + target->Path() + " is already dead");
    // Point-blank: well inside the headshot range.
    DamageHit hit{kLethalDamage, {0, 0, 1}, zone->node().position(), attacker, true};
    SendHit(zone->node(), hit);
    return CommandResult::Ok();
  }

  // This search goes upwards, so PATH may name a part below the soldier. The head branch searches
  // downwards and needs a node with the zone beneath it.
  CharacterDamage* character = target->GetComponentInParent<CharacterDamage>();
  if (!character) return CommandResult::Fail("node " + target->Path() + " has no CharacterDamage");
  if (character->isDead()) return CommandResult::Fail("target " + character->node().Path() + " is already dead");
  const engine::Vec3 from = attacker ? attacker->position() : engine::Vec3(0);
  const engine::Vec3 dir = attacker ? attacker->forward() : engine::Vec3(0, 0, 1);
  SendHit(character->node(), DamageHit{kLethalDamage, dir, from, attacker, true});
  return CommandResult::Ok();
}

CommandResult DamagePlayer(const Args& a) {
  // "player" is a fixed word here, not a node path; the component is looked up in the scene.
  if (a[0] != "player") return CommandResult::Fail("usage: damage player N");
  float amount = 0;
  // Negative damage would heal, and NaN would poison the hit points.
  if (!engine::ParseFiniteFloat(a[1], &amount) || amount < 0)
    return CommandResult::Fail("expected an amount of damage >= 0, got \"" + a[1] + "\"");
  FPSPlayer* player = FindInScene<FPSPlayer>();
  if (!player) return CommandResult::Fail("no FPSPlayer in the scene");
  player->ApplyDamage(amount, nullptr, false);
  return CommandResult::Ok();
}

// Through the HUD's own handlers, so the toggles behave as a tap would; a
// toggle is tapped only when the flag is not already in the wanted state.
CommandResult Touch(const Args& a) {
  bool* flag = TouchFlag(a[0]);
  if (!flag) return CommandResult::Fail("unknown touch flag \"" + a[0] + "\" (fire, zoom, weapon, jump, crouch, sprint)");
  auto state = ParseBool(a[1]);
  if (!state) return CommandResult::Fail("expected true or false, got \"" + a[1] + "\"");
  const std::string& name = a[0];
  if (name == "fire") GameUI::OnFire(*state);
  if (name == "weapon") GameUI::OnWeapon(*state);
  if (name == "jump") GameUI::OnJump(*state);
  if (name == "crouch") GameUI::OnCrouch(*state);
  // With doZoom already true, `touch zoom true` calls nothing and still reports Ok. Zoom and
  // sprint handlers take no state, so a needless call would flip the flag the wrong way.
  if (name == "zoom" && GameUI::doZoom != *state) GameUI::OnZoom();
  if (name == "sprint" && GameUI::doSprint != *state) GameUI::OnSprint();
  return CommandResult::Ok();
}

CommandResult Ad(const Args& a) {
  engine::AdNetwork* network = AdsManager::Network();
  if (!network) return CommandResult::Fail("no ad network is registered");
  // Tested before the argument, so a misspelt word with no ad on screen reports the missing ad,
  // not the usage.
  if (network->ViewState().kind == engine::AdViewState::Kind::None) return CommandResult::Fail("no ad is shown");
  if (a[0] == "finish") {
    network->Finish();
  } else if (a[0] == "close") {
    network->Close();
  } else {
    return CommandResult::Fail("usage: ad finish|close");
  }
  return CommandResult::Ok();
}

// With the same name on several shown panels (a store over the main menu
// both have "Back"), the one on the top-most panel is meant: the player
// could not reach the other. A path (`click /Canvas/GameStore/Back`) names
// one exactly.
CommandResult Click(const Args& a) {
  engine::Scene* scene = engine::TheEngine().activeScene();
  if (!scene) return CommandResult::Fail("no scene is loaded (use load N first)");
  std::vector<engine::Button*> buttons;
  if (a[0].starts_with("/")) {
    std::string error;
    Node* n = Console::FindNode(a[0], &error);
    if (!n) return CommandResult::Fail(error);
    if (!n->activeInHierarchy()) return CommandResult::Fail("button " + n->Path() + " is not active");
    if (auto* b = n->GetComponent<engine::Button>()) buttons.push_back(b);
    if (buttons.empty()) return CommandResult::Fail("node " + n->Path() + " has no Button");
  } else {
    for (int i = 0; i < scene->rootCount(); ++i) CollectButtons(*scene->root(i), a[0], buttons);
  }
  if (buttons.empty()) return CommandResult::Fail("no active button named \"" + a[0] + "\"");
  // Only a tie brings the panels in: a name that matches a single active button is clicked even
  // when it lies outside the top-most scope.
  if (buttons.size() > 1) {
    std::vector<engine::FocusScope*> scopes;
    for (int i = 0; i < scene->rootCount(); ++i) scene->root(i)->GetComponentsInChildren(scopes);
    std::erase_if(scopes, [](engine::FocusScope* s) { return !s->isActiveAndEnabled(); });
    if (!scopes.empty()) {
      // The last enabled scope collected counts as the top-most panel. With one "Back" in the
      // menu's scope and one in a later store's, only the store's stays. If no match lies under
      // that scope, the list empties and the next check says so.
      Node* top = &scopes.back()->node();
      std::erase_if(buttons, [top](engine::Button* b) { return !b->node().IsDescendantOf(top); });
    }
  }
  if (buttons.empty()) return CommandResult::Fail("no button named \"" + a[0] + "\" on the top-most panel");
  if (buttons.size() > 1) return CommandResult::Fail(std::to_string(buttons.size()) + " active buttons are named \"" + a[0] + "\"");
  if (!buttons[0]->Click()) return CommandResult::Fail("button " + buttons[0]->node().Path() + " is not interactable");
  return CommandResult::Ok();
}

QueryResult Distance(const Args& a) {
  std::string error;
  Node* from = Console::FindNode(a[0], &error);
  if (!from) return QueryResult::Fail(error);
  Node* to = Console::FindNode(a[1], &error);
  if (!to) return QueryResult::Fail(error);
  // Three decimals, so a distance of 12 prints as "12.000"; snprintf cuts a longer text to fit the
  // buffer.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", double(glm::distance(from->position(), to->position())));
  return QueryResult::Value(buf);
}

// Which of the controller's uniforms a target wears: the index in
// soldierMaterials shared by all its uniform meshes, "mixed" when they
// disagree, "none" when the material is not one of the uniforms.
QueryResult Uniform(const Args& a) {
  std::string error;
  Node* target = Console::FindNode(a[0], &error);
  if (!target) return QueryResult::Fail(error);
  LevelManager* manager = target->GetComponentInParent<LevelManager>();
  if (!manager) return QueryResult::Fail("node " + target->Path() + " is not under a LevelManager");
  // The layout is fixed: the target's first child is the model, the model's second child holds the
  // meshes, and the uniform meshes start at index 2 of that holder. Fewer than three children
  // there means no uniform to read.
  Node* model = target->child(0);
  Node* holder = model ? model->child(1) : nullptr;
  if (!holder || holder->childCount() < 3) return QueryResult::Fail("node " + target->Path() + " has no uniform meshes");
  std::string material;
  for (int i = 2; i < holder->childCount(); ++i) {
    auto* r = holder->child(i)->GetComponent<engine::MeshRenderer>();
    if (!r) return QueryResult::Fail("mesh " + holder->child(i)->Path() + " has no MeshRenderer");
    // The mesh at index 2 sets the material that the others are compared with; the first one that
    // differs ends the query.
    if (i == 2) material = r->material;
    else if (r->material != material) return QueryResult::Value("mixed");
  }
  const auto& uniforms = manager->soldierMaterials;
  // Bounded by both the list's size and kUniformCount, so a material listed only past that count
  // reads as "none".
  for (size_t i = 0; i < uniforms.size() && i < size_t(LevelManager::kUniformCount); ++i)
    if (uniforms[i] == material) return QueryResult::Value(std::to_string(i));
  return QueryResult::Value("none");
}

// A missing manager or audio source is a failure, not a count of 0, so a script can tell "not
// played" from "nothing to play it".
QueryResult StartSoundPlays(const Args&) {
  LevelManager* manager = FindInScene<LevelManager>();
  if (!manager) return QueryResult::Fail("no LevelManager in the scene");
  engine::AudioSource* source = manager->startSound();
  if (!source) return QueryResult::Fail("LevelManager " + manager->node().Path() + " has no AudioSource");
  return QueryResult::Value(std::to_string(source->playCount()));
}

QueryResult AdView(const Args&) {
  engine::AdNetwork* network = AdsManager::Network();
  if (!network) return QueryResult::Fail("no ad network is registered");
  switch (network->ViewState().kind) {
    case engine::AdViewState::Kind::None: return QueryResult::Value("none");
    case engine::AdViewState::Kind::Interstitial: return QueryResult::Value("interstitial");
    case engine::AdViewState::Kind::Rewarded: return QueryResult::Value("rewarded");
  }
  // Reached only by a kind outside the three cases, so that every path returns a result.
  return QueryResult::Value("none");
}

}  // namespace

// The two numbers are the fewest and the most arguments accepted. Handlers index a[0] and a[1]
// without looking at the size, so lowering a minimum needs a check added in its handler.
void RegisterFlowConsoleCommands() {
  Console::Register("kill", 1, 2, "kill PATH [head] (a lethal player hit on a soldier, or on its head zone)", Kill);
  Console::Register("damage", 2, 2, "damage player N", DamagePlayer);
  Console::Register("touch", 2, 2, "touch fire|zoom|weapon|jump|crouch|sprint true|false", Touch);
  Console::Register("ad", 1, 1, "ad finish|close (the ad on screen)", Ad);
  Console::Register("click", 1, 1, "click NAME|PATH (the active button of that name, on the top-most panel)", Click);
  Console::RegisterQuery("distance", 2, 2, "distance PATH PATH (metres between world positions)", Distance);
  Console::RegisterQuery("activecount", 1, 1, "activecount PATH (children active in the hierarchy)", [](const Args& a) {
    std::string error;
    Node* n = Console::FindNode(a[0], &error);
    if (!n) return QueryResult::Fail(error);
    int count = 0;
    // Counts direct children only. Under an inactive node the result is 0, whatever the children's
    // own state.
    for (int i = 0; i < n->childCount(); ++i) count += n->child(i)->activeInHierarchy() ? 1 : 0;
    return QueryResult::Value(std::to_string(count));
  });
  Console::RegisterQuery("uniform", 1, 1, "uniform TARGET (index of its uniform in soldierMaterials)", Uniform);
  Console::RegisterQuery("startsound", 0, 0, "startsound (times the mission start sound played)", StartSoundPlays);
  Console::RegisterQuery("headshots", 0, 0, "headshots (LevelManager.headshotsCounter)",
                         [](const Args&) { return QueryResult::Value(std::to_string(LevelManager::headshotsCounter)); });
  Console::RegisterQuery("touchflag", 1, 1, "touchflag fire|zoom|weapon|jump|crouch|sprint", [](const Args& a) {
    bool* flag = TouchFlag(a[0]);
    if (!flag) return QueryResult::Fail("unknown touch flag \"" + a[0] + "\"");
    return QueryResult::Value(*flag ? "true" : "false");
  });
  Console::RegisterQuery("adview", 0, 0, "adview (none, interstitial or rewarded)", AdView);
  Console::RegisterQuery("adrewards", 0, 0, "adrewards (rewarded videos paid out since start)",
                         [](const Args&) { return QueryResult::Value(std::to_string(AdsManager::rewardsDelivered())); });
}

namespace {
// Initialising this constant makes the call, so the commands exist without anyone asking for them;
// calling RegisterFlowConsoleCommands again would register each name a second time.
const bool registered = [] {
  RegisterFlowConsoleCommands();
  return true;
}();
}  // namespace
