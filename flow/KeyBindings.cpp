/*
 * Runs the key bindings page as a machine with two states. A click on a row's button stores that
 * row's action and enters WaitingForKey; Update then polls for a pressed control, hands it to
 * Bindings and returns to Browsing. Every state change goes through Enter, which keeps the prompt,
 * the focus scope and the stored action in step. The page holds no bindings of its own: ShowPage
 * fills the rows from the input system again after a page turn, a key press or a reset.
 */
#include "flow/KeyBindings.h"

#include <algorithm>
#include <cctype>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Text.h"
#include "flow/Bindings.h"

LONGSHOT_COMPONENT(KeyBindings);

namespace {

engine::InputSystem* Input() { return engine::TheEngine().Service<engine::InputSystem>(); }

std::string Upper(std::string s) {
  // std::toupper is undefined for negative values other than EOF, so a char goes through unsigned
  // char first.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void SetText(engine::Node* n, const char* child, const std::string& value) {
  engine::Node* c = n ? n->FindChild(child) : nullptr;
  if (auto* t = c ? c->GetComponent<engine::Text>() : nullptr) t->text = value;
}

const char* StateName(KeyBindings::State s) {
  return s == KeyBindings::State::Browsing ? "browsing" : "waiting for a key";
}

}  // namespace

void KeyBindings::Reflect(engine::FieldVisitor& v) {
  v.Field("moreSettings", moreSettings);
  v.Field("rows", rows);
  v.Field("message", message);
  v.Field("pageText", pageText);
  v.Field("prompt", prompt);
  v.Field("promptText", promptText);
}

void KeyBindings::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

void KeyBindings::OnEnable() {
  page_ = 0;
  Say("CHOOSE AN ACTION, THEN PRESS ITS NEW KEY OR PAD BUTTON");
  Enter(State::Browsing);
  ShowPage();
}

// Leaving the page in the middle of a wait drops the pending action, so no later press is bound to
// it.
void KeyBindings::OnDisable() { Enter(State::Browsing); }

void KeyBindings::Enter(State s) {
  if (s != state_) engine::Log::Info(std::string("KeyBindings: ") + StateName(state_) + " -> " + StateName(s));
  state_ = s;
  if (prompt) prompt->SetActive(s == State::WaitingForKey);
  // The focus scope is suspended during the wait because the awaited key may be one that otherwise
  // moves the focus or presses a button.
  if (auto* scope = node().GetComponent<engine::FocusScope>()) scope->suspended = s == State::WaitingForKey;
  if (s == State::Browsing) waitingFor_.clear();
}

int KeyBindings::pageCount() const {
  const engine::InputSystem* input = Input();
  // At least 1, so an empty list of rows cannot cause a division by zero below.
  const int perPage = std::max<int>(1, int(rows.size()));
  const int n = input ? int(Bindings::Actions(*input).size()) : 0;
  // Rounds up: with 8 rows, 17 actions give (17 + 7) / 8 = 3 pages. No actions at all still count
  // as one page, which keeps the clamp and the modulo on page numbers valid.
  return std::max(1, (n + perPage - 1) / perPage);
}

std::string KeyBindings::ActionOf(int row) const {
  const engine::InputSystem* input = Input();
  if (!input || row < 0 || row >= int(rows.size())) return {};
  const auto actions = Bindings::Actions(*input);
  // The index into the whole action list: with 8 rows, row 1 of page_ 2 is 2 * 8 + 1 = 17. An
  // index past the end leaves the row blank.
  const size_t i = size_t(page_) * rows.size() + size_t(row);
  return i < actions.size() ? actions[i] : std::string();
}

void KeyBindings::ShowPage() {
  const engine::InputSystem* input = Input();
  // Keeps page_ in range even if the number of actions or rows has changed since it was set.
  page_ = std::clamp(page_, 0, pageCount() - 1);
  for (int i = 0; i < int(rows.size()); ++i) {
    engine::Node* row = rows[size_t(i)].get();
    if (!row) continue;
    const std::string action = ActionOf(i);
    row->SetActive(!action.empty());
    if (action.empty() || !input) continue;
    SetText(row, "Action", Upper(action));
    // About as many characters as a row's button holds at its label size.
    SetText(row->FindChild("Bind" + std::to_string(i + 1)), "Label", Bindings::Shown(*input, action, 22));
  }
  if (pageText) pageText->text = std::to_string(page_ + 1) + "/" + std::to_string(pageCount());
}

void KeyBindings::Say(const std::string& text) {
  if (message) message->text = text;
}

void KeyBindings::StartWaiting(int row) {
  const std::string action = ActionOf(row);
  if (action.empty()) return;
  waitingFor_ = action;
  // The press that chose the row is not the new key: only later presses count.
  waitStartFrame_ = engine::Time().frameCount;
  if (promptText) promptText->text = "PRESS THE NEW KEY OR PAD BUTTON FOR " + Upper(action) + "\nESCAPE KEEPS IT AS IT IS";
  Enter(State::WaitingForKey);
}

void KeyBindings::Update() {
  if (state_ != State::WaitingForKey) return;
  engine::InputSystem* input = Input();
  if (!input || engine::Time().frameCount <= waitStartFrame_) return;
  const std::optional<engine::Binding> pressed = input->pressedControl();
  if (!pressed) return;
  const std::string action = waitingFor_;
  // Escape is caught before Bind, so this page cannot bind it to an action.
  if (pressed->source == engine::InputSource::Key && engine::KeyName(pressed->code) == "escape") {
    Say(Upper(action) + " KEEPS " + Bindings::Shown(*input, action));
  } else {
    const engine::RebindResult r = Bindings::Bind(*input, action, *pressed);
    Say(r.error.empty() ? r.message : Upper(r.error));
  }
  Enter(State::Browsing);
  ShowPage();
}

void KeyBindings::OnClick(engine::Node* clicked) {
  // Clicks are ignored during a wait, so a mouse button pressed as the new control does not also
  // work a button on the page.
  if (!clicked || state_ == State::WaitingForKey) return;
  const std::string& name = clicked->name();
  if (name == "Back") {
    node().SetActive(false);
    if (moreSettings) moreSettings->SetActive(true);
  } else if (name == "Prev" || name == "Next") {
    const int n = pageCount();
    // Adding n - 1 steps back without going below zero: on the first of 3 pages "Prev" gives (0 +
    // 2) % 3 = 2, the last, and "Next" from there gives 3 % 3 = 0.
    page_ = (page_ + (name == "Next" ? 1 : n - 1)) % n;
    ShowPage();
  } else if (name == "Reset") {
    if (engine::InputSystem* input = Input()) Bindings::ResetToDefaults(*input);
    Say("EVERY ACTION HAS ITS SHIPPED KEYS AND BUTTONS AGAIN");
    ShowPage();
  } else if (name.rfind("Bind", 0) == 0) {
    // The row is found by the button's parent, not by the number in its name, so the button must
    // be a direct child of its row.
    for (int i = 0; i < int(rows.size()); ++i)
      if (rows[size_t(i)].get() == clicked->parent()) StartWaiting(i);
  }
}
