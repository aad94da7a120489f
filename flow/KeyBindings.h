#pragma once
// The key bindings page: every action of the input configuration (but the
// panels' own keys) with its keys and pad buttons, a page of rows at a
// time. Choosing a row waits for the next key, mouse button or pad button
// and binds it (Escape gives up); a control another action had moves, and
// the message line says where. "Reset" brings back the shipped bindings.
// Buttons by name: "Bind1".."BindN" (in the rows), "Prev", "Next", "Reset",
// "Back" (to the second settings page).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class KeyBindings : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(KeyBindings)
 public:
  enum class State { Browsing, WaitingForKey };

  engine::Ref<engine::Node> moreSettings;
  // Row i + 1 holds an "Action" text and the button "Bind<i + 1>", whose label shows the keys.
  std::vector<engine::Ref<engine::Node>> rows;
  engine::Ref<engine::Text> message;
  engine::Ref<engine::Text> pageText;
  engine::Ref<engine::Node> prompt;  // covers the page while waiting for a key
  engine::Ref<engine::Text> promptText;

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnClick(engine::Node* clicked);

  State state() const { return state_; }
  int page() const { return page_; }
  int pageCount() const;
  // The action a row shows on this page; empty for a blank row.
  std::string ActionOf(int row) const;

 private:
  void Enter(State s);
  void ShowPage();
  void StartWaiting(int row);
  void Say(const std::string& text);

  State state_ = State::Browsing;
  int page_ = 0;
  std::string waitingFor_;
  long long waitStartFrame_ = -1;
};
