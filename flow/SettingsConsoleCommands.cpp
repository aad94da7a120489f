// Console commands for the second settings page, so headless scripts set
// exactly what the page would: `setting FieldOfView 90`, `setting AimMode`,
// `bind Fire key:k`, `bindings Jump`, `bindreset`.
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "flow/Bindings.h"
#include "flow/MoreSettings.h"
#include "flow/SettingRows.h"

namespace {

using engine::Args;
using engine::QueryResult;

// The list is built from the rows themselves, so a new row turns up in the failure text of
// `setting` with no edit here.
std::string RowNames() {
  std::string names;
  for (const SettingRow& r : SettingRows()) names += (names.empty() ? "" : " ") + std::string(r.name);
  return names;
}

// The constant exists for its initialiser: the lambda runs once while this file's statics are set
// up and puts the commands in the console's table. The engine need not be running then, which is
// why each handler asks for its service when it is called and not here.
const bool registered = [] {
  engine::Console::RegisterQuery("setting", 1, 2, "setting NAME [VALUE] (print or set a setting of the second page)",
                                 [](const Args& a) {
                                   const SettingRow* row = FindSettingRow(a[0]);
                                   if (!row) return QueryResult::Fail("no setting \"" + a[0] + "\"; there are " + RowNames());
                                   std::string error;
                                   // One argument is a plain read and skips this block. With two,
                                   // the write comes first and a refused value returns the row's
                                   // own reason, before any page is touched.
                                   if (a.size() == 2) {
                                     if (!row->Set(a[1], &error)) return QueryResult::Fail(error);
                                     // Comes after the write, since what is to be shown is the
                                     // saved value.
                                     MoreSettings::ShowSavedOnShownPages();
                                   }
                                   // Reads the row back for both forms, so after a write the
                                   // script sees what was saved and not an echo of its argument.
                                   return QueryResult::Value(row->Value());
                                 });
  // Binds as the key bindings page does, and prints what it says.
  engine::Console::RegisterQuery("bind", 2, 2, "bind ACTION key:NAME|mouse:BUTTON|pad:BUTTON (rebind and save)",
                                 [](const Args& a) {
                                   auto* input = engine::TheEngine().Service<engine::InputSystem>();
                                   // The service pointer is null in a run without input. The three
                                   // binding commands each test it before use and fail with the
                                   // same text.
                                   if (!input) return QueryResult::Fail("no input system in this run");
                                   std::string error;
                                   // The text is parsed before the action name is looked at, so
                                   // with both wrong the complaint is about the binding.
                                   const auto binding = engine::ParseBinding(a[1], &error);
                                   if (!binding) return QueryResult::Fail(error);
                                   const engine::RebindResult r = Bindings::Bind(*input, a[0], *binding);
                                   // A non-empty error is what marks a refused rebind; otherwise
                                   // the message is the command's answer.
                                   if (!r.error.empty()) return QueryResult::Fail(r.error);
                                   return QueryResult::Value(r.message);
                                 });
  // An action's bindings in configuration form: "key:c, pad:a".
  engine::Console::RegisterQuery("bindings", 1, 1, "bindings ACTION (its keys and pad buttons)", [](const Args& a) {
    auto* input = engine::TheEngine().Service<engine::InputSystem>();
    if (!input) return QueryResult::Fail("no input system in this run");
    const engine::ButtonConfig* b = input->config().FindButton(a[0]);
    // An unknown action fails, while a known one with nothing bound answers "none" further down,
    // so a script can tell the two apart.
    if (!b) return QueryResult::Fail("no button \"" + a[0] + "\"");
    std::string out;
    for (const engine::Binding& binding : b->bindings) out += (out.empty() ? "" : ", ") + engine::BindingName(binding);
    return QueryResult::Value(out.empty() ? "none" : out);
  });
  // Registered with Register and not RegisterQuery: it reports success or failure and has no value
  // to print.
  engine::Console::Register("bindreset", 0, 0, "bindreset (every action back to its shipped keys)", [](const Args&) {
    auto* input = engine::TheEngine().Service<engine::InputSystem>();
    if (!input) return engine::CommandResult::Fail("no input system in this run");
    Bindings::ResetToDefaults(*input);
    return engine::CommandResult::Ok();
  });
  return true;
}();

}  // namespace
