/*
 * Turns the text form of the input configuration into an InputConfig and finds buttons and axes in
 * it by name. LoadInputConfig reads the file and hands its text to ParseInputConfig, which cuts it
 * into lines, removes comments and blanks, and gives each remaining line to a fresh LineParser.
 * The parser consumes its line from the left through `rest_` and returns an error text, empty on
 * success. It writes to the shared config only after the whole statement has been checked, so a
 * bad line leaves nothing behind and the lines after it still count.
 */
#include "engine/input/InputConfig.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The cast is required: std::isspace has undefined behaviour for a negative char, and a byte of
// UTF-8 text above 127 is negative where char is signed.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// '#' inside a quoted name is part of the name.
std::string_view StripComment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Trims the parts but keeps empty ones, so "key:a,,key:b" gives three parts and the caller can
// report the middle one. An empty input gives one empty part, not an empty vector.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = s.find(separator, start);
    parts.push_back(Trim(s.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Accepts the number only if it uses up the whole text: "0.05" passes, while "3x" stops before the
// x and is refused. from_chars ignores the locale, so the decimal separator is a point.
std::optional<float> ParseNumber(std::string_view text) {
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reads "nan" and "inf" too; no setting means either.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// One line's parse; `error` set means the line is dropped.
class LineParser {
 public:
  LineParser(std::string_view line, InputConfig& config) : rest_(line), config_(config) {}

  std::string Run() {
    std::string_view keyword = TakeWord();
    if (keyword != "button" && keyword != "axis") {
      return "unknown statement " + Quoted(keyword) + " (expected button or axis)";
    }
    std::string name;
    if (std::string error = TakeName(name); !error.empty()) return error;
    return keyword == "button" ? ParseButton(name) : ParseAxis(name);
  }

 private:
  // Stops at a quote as well as at a blank, so button"Fire" with no space between still reads as
  // keyword and name.
  std::string_view TakeWord() {
    rest_ = Trim(rest_);
    size_t n = 0;
    while (n < rest_.size() && !IsSpace(rest_[n]) && rest_[n] != '"') ++n;
    std::string_view word = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return word;
  }

  // Leaves `rest_` just after the closing quote. The name is stored as written, blanks at its ends
  // included; a name of nothing but blanks is refused.
  std::string TakeName(std::string& name) {
    rest_ = Trim(rest_);
    if (rest_.empty() || rest_.front() != '"') return "expected a quoted name after the statement";
    size_t close = rest_.find('"', 1);
    if (close == std::string_view::npos) return "name " + std::string(rest_) + " lacks its closing quote";
    name = std::string(rest_.substr(1, close - 1));
    rest_.remove_prefix(close + 1);
    if (Trim(name).empty()) return "empty name";
    return {};
  }

  // Appends to `out` as it goes and stops at the first bad entry, so after an error `out` may hold
  // the entries before it. Callers pass a list that they drop in that case.
  std::string ParseBindings(std::string_view list, std::string_view what, std::vector<Binding>& out) {
    for (std::string_view text : Split(list, ',')) {
      if (text.empty()) return "empty binding in the list of " + std::string(what);
      std::string error;
      std::optional<Binding> binding = ParseBinding(text, &error);
      if (!binding) return error + " in " + std::string(what);
      out.push_back(*binding);
    }
    return {};
  }

  std::string ParseButton(const std::string& name) {
    std::string what = "button " + Quoted(name);
    rest_ = Trim(rest_);
    if (rest_.empty() || rest_.front() != '=') return "expected '=' and bindings after " + what;
    rest_.remove_prefix(1);
    if (Trim(rest_).empty()) return what + " has no bindings";
    // Collected apart from the config, so an error in the third binding does not leave the first
    // two on the button.
    std::vector<Binding> bindings;
    // "none": deliberately unbound (the player's bindings can leave an action without a key).
    const bool none = Trim(rest_) == "none";
    if (std::string error = none ? std::string() : ParseBindings(rest_, what, bindings); !error.empty()) return error;
    for (const Binding& b : bindings) {
      if (b.source == InputSource::MouseAxis) {
        return BindingName(b) + " is a mouse axis and cannot drive " + what;
      }
    }
    // Looks for the name among the buttons read so far, so a repeated name extends the first entry
    // and names in `buttons` stay unique. "none" adds nothing and does not remove bindings that an
    // earlier line gave.
    ButtonConfig* button = nullptr;
    for (ButtonConfig& existing : config_.buttons) {
      if (existing.name == name) button = &existing;
    }
    if (!button) button = &config_.buttons.emplace_back(ButtonConfig{name, {}});
    button->bindings.insert(button->bindings.end(), bindings.begin(), bindings.end());
    return {};
  }

  // Settings are separated by spaces; a list may have spaces after its commas.
  static std::vector<std::string_view> AxisTokens(std::string& normalised) {
    // Rebuilds the text with each run of blanks reduced to one space, or to none beside a comma or
    // an equals sign. "positive = key:d, key:right  snap" becomes "positive=key:d,key:right snap",
    // which then splits at the space into two tokens.
    std::string compact;
    for (size_t i = 0; i < normalised.size(); ++i) {
      char c = normalised[i];
      if (IsSpace(c)) {
        size_t j = i;
        while (j < normalised.size() && IsSpace(normalised[j])) ++j;
        bool nextJoins = j < normalised.size() && (normalised[j] == ',' || normalised[j] == '=');
        bool prevJoins = !compact.empty() && (compact.back() == ',' || compact.back() == '=');
        if (!nextJoins && !prevJoins) compact += ' ';
        i = j - 1;
        continue;
      }
      compact += c;
    }
    // The tokens are views into the caller's string, so it must get its final content before the
    // split and must outlive them.
    normalised = std::move(compact);
    std::vector<std::string_view> tokens;
    for (std::string_view t : Split(normalised, ' ')) {
      if (!t.empty()) tokens.push_back(t);
    }
    return tokens;
  }

  std::string ParseAxis(const std::string& name) {
    std::string what = "axis " + Quoted(name);
    AxisConfig axis;
    axis.name = name;
    bool sensitivityGiven = false;
    std::string text(Trim(rest_));
    for (std::string_view token : AxisTokens(text)) {
      size_t eq = token.find('=');
      std::string_view key = token.substr(0, eq);
      if (eq == std::string_view::npos) {
        if (key == "snap") axis.snap = true;
        else if (key == "invert") axis.invert = true;
        else return "unknown axis setting " + Quoted(key) + " in " + what;
        continue;
      }
      std::string_view value = token.substr(eq + 1);
      if (key == "positive" || key == "negative" || key == "source") {
        auto& list = key == "positive" ? axis.positive : key == "negative" ? axis.negative : axis.sources;
        if (value.empty()) return std::string(key) + "= without bindings in " + what;
        if (std::string error = ParseBindings(value, what, list); !error.empty()) return error;
        continue;
      }
      // nullptr marks an unknown key before the value is parsed, so a misspelt setting is reported
      // as such and not as a bad number.
      float* target = key == "gravity" ? &axis.gravity
                      : key == "sensitivity" ? &axis.sensitivity
                      : key == "deadzone" ? &axis.deadzone
                      : nullptr;
      if (!target) return "unknown axis setting " + Quoted(key) + " in " + what;
      std::optional<float> number = ParseNumber(value);
      if (!number) return "setting " + std::string(key) + " of " + what + " is not a number: " + Quoted(value);
      if (*number < 0) return "setting " + std::string(key) + " of " + what + " must not be negative";
      *target = *number;
      // Remembered because the value alone cannot tell a written sensitivity=3 from the default 3,
      // and FinishAxis replaces just the default.
      if (target == &axis.sensitivity) sensitivityGiven = true;
    }
    return FinishAxis(std::move(axis), what, sensitivityGiven);
  }

  std::string FinishAxis(AxisConfig axis, const std::string& what, bool sensitivityGiven) {
    bool buttonDriven = !axis.positive.empty() || !axis.negative.empty();
    if (buttonDriven && axis.IsDeviceDriven()) {
      return what + " mixes source= with positive=/negative=; write one axis line for each";
    }
    if (!buttonDriven && !axis.IsDeviceDriven()) return what + " needs positive=/negative= or source=";
    for (const Binding& b : axis.sources) {
      if (!b.IsAnalog()) return BindingName(b) + " is a button; bind it with positive= or negative= in " + what;
    }
    for (const auto* list : {&axis.positive, &axis.negative}) {
      for (const Binding& b : *list) {
        if (b.source == InputSource::MouseAxis) return BindingName(b) + " is a mouse axis; bind it with source= in " + what;
      }
    }
    // A device value is already in its own units; scaling it by the button
    // default of 3 would surprise.
    if (axis.IsDeviceDriven() && !sensitivityGiven) axis.sensitivity = 1;
    // A known name gets a further entry here, where ParseButton merges: each alternative keeps its
    // own settings.
    config_.axes.push_back(std::move(axis));
    return {};
  }

  std::string_view rest_;
  InputConfig& config_;
};

}  // namespace

const ButtonConfig* InputConfig::FindButton(std::string_view name) const {
  for (const ButtonConfig& b : buttons) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

const AxisConfig* InputConfig::FindAxis(std::string_view name) const {
  for (const AxisConfig& a : axes) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

InputConfigResult ParseInputConfig(std::string_view text, std::string_view fileName) {
  InputConfigResult result;
  int lineNumber = 0;
  size_t start = 0;
  // `<=` lets the loop run once more for the text after the last line break, even if it is empty;
  // start then becomes size + 1 and ends it. Empty text thus counts as one blank line and gives no
  // error.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(StripComment(text.substr(start, end - start)));
    // Counted before blank lines are skipped, so messages carry the line number an editor shows.
    ++lineNumber;
    start = end + 1;
    if (line.empty()) continue;
    std::string error = LineParser(line, result.config).Run();
    if (!error.empty()) {
      std::string message = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + error + "; line skipped";
      Log::Warning("Input: " + message);
      result.errors.push_back(std::move(message));
    }
  }
  return result;
}

InputConfigResult LoadInputConfig(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    InputConfigResult result;
    result.fileRead = false;
    result.errors.push_back(path + ": cannot read the input configuration; no buttons or axes are bound");
    Log::Error("Input: " + result.errors.back());
    return result;
  }
  std::stringstream text;
  text << file.rdbuf();
  // The string made by text.str() lives until the call has returned, and the result holds its own
  // copies, so no view outlasts it.
  return ParseInputConfig(text.str(), path);
}

}  // namespace engine
