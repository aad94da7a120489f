/*
 * Connects the widgets of a settings page to the rows in SettingRows by node name. Showing a page
 * fills its widgets from the saved values, and a click writes one setting and then redraws that
 * widget from the store. Pages on screen are kept in a shared list, so a change made elsewhere can
 * refresh them.
 */
#include "flow/MoreSettings.h"

#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "contracts/PrefKeys.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "flow/SettingRows.h"

LONGSHOT_COMPONENT(MoreSettings);

void MoreSettings::Reflect(engine::FieldVisitor& v) {
  v.Field("gameSettings", gameSettings);
  v.Field("pages", pages);
}

void MoreSettings::Awake() {
  OnMessage("OnClick", [this](const engine::MessageArg& a) { OnClick(engine::ArgNode(a)); });
}

namespace {
std::vector<MoreSettings*>& Shown() {
  static std::vector<MoreSettings*> shown;
  return shown;
}
}  // namespace

void MoreSettings::OnEnable() {
  Shown().push_back(this);
  ShowSaved();
}

// Must mirror OnEnable, or the list would keep a pointer to a page no longer shown.
void MoreSettings::OnDisable() { std::erase(Shown(), this); }

void MoreSettings::ShowSavedOnShownPages() {
  for (MoreSettings* page : Shown()) page->ShowSaved();
}

void MoreSettings::ShowSaved() {
  for (const SettingRow& row : SettingRows())
    if (engine::Node* n = node().FindChild(row.name)) ShowRow(*n);
}

void MoreSettings::ShowRow(engine::Node& widget) {
  const SettingRow* row = FindSettingRow(widget.name());
  if (!row) return;
  // Setting the value without notifying keeps a mere refresh from running the slider's change
  // handlers.
  if (auto* slider = widget.GetComponent<engine::Slider>()) slider->SetValueWithoutNotify(row->RangeValue());
  // A choice shows on its button's label, a slider on the read-out beside it.
  engine::Node* label = row->choice ? widget.FindChild("Label") : nullptr;
  // For the row "HudScale" this looks for a sibling named "HudScaleValue"; a choice button without
  // a "Label" child falls back to it too.
  if (!label && widget.parent()) label = widget.parent()->FindChild(std::string(row->name) + "Value");
  if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr) text->text = row->Text();
}

void MoreSettings::OnClick(engine::Node* clicked) {
  if (!clicked) return;
  const std::string& name = clicked->name();
  if (name == "Back") {
    node().SetActive(false);
    if (gameSettings) gameSettings->SetActive(true);
    return;
  }
  // Pages are tried before rows, so a page that shared a row's name would win.
  for (const auto& page : pages) {
    if (!page || page->name() != name) continue;
    node().SetActive(false);
    page->SetActive(true);
    return;
  }
  const SettingRow* row = FindSettingRow(name);
  if (!row) return;
  if (row->choice) {
    row->Step();
  } else if (auto* slider = clicked->GetComponent<engine::Slider>()) {
    // The slider's range is the setting's, so its value is always one the key takes.
    row->range->Set(slider->value);
  }
  ShowRow(*clicked);
}
