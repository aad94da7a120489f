/*
 * Edits the input line, browses submitted lines and scrolls the output. historyAt_ and scroll_
 * both count back from the newest entry, so 0 in scroll_ means the end of the output, and both
 * queues drop their oldest entry when full.
 */
#include "engine/ui/ConsoleView.h"

#include <algorithm>

namespace engine {

void ConsoleView::SetOpen(bool open) {
  open_ = open;
  input_.clear();
  historyAt_ = -1;
  scroll_ = 0;
}

void ConsoleView::Type(std::string_view text) {
  // Bytes from 0x80 up pass so that UTF-8 text survives; control characters such as tab and
  // newline do not.
  for (char ch : text)
    if (ch != '`' && (static_cast<unsigned char>(ch) >= 0x80 || ch >= ' ') && ch != 0x7f) input_ += ch;
}

void ConsoleView::Backspace() {
  if (input_.empty()) return;
  // A whole UTF-8 character: continuation bytes first.
  while (input_.size() > 1 && (static_cast<unsigned char>(input_.back()) & 0xC0) == 0x80) input_.pop_back();
  input_.pop_back();
}

std::string ConsoleView::Submit() {
  std::string line = std::move(input_);
  input_.clear();
  // Repeating the last line adds no second entry.
  if (!line.empty() && (history_.empty() || history_.back() != line)) {
    history_.push_back(line);
    if (history_.size() > kMaxHistory) history_.pop_front();
  }
  historyAt_ = -1;
  draft_.clear();
  scroll_ = 0;
  return line;
}

void ConsoleView::HistoryUp() {
  if (history_.empty()) return;
  // Only the first step up saves the draft; later steps would overwrite it with a history line.
  if (historyAt_ < 0) draft_ = input_;
  historyAt_ = std::min(historyAt_ + 1, int(history_.size()) - 1);
  // With three entries, historyAt_ 0 reads index 2, the newest, and 2 reads index 0.
  input_ = history_[history_.size() - 1 - size_t(historyAt_)];
}

void ConsoleView::HistoryDown() {
  if (historyAt_ < 0) return;
  --historyAt_;
  // Stepping past the newest entry brings the saved draft back.
  input_ = historyAt_ < 0 ? draft_ : history_[history_.size() - 1 - size_t(historyAt_)];
}

void ConsoleView::Print(std::string text) {
  // One row per line of the text.
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines_.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (lines_.size() > kMaxLines) lines_.pop_front();
    // Reading older output stays put while new lines arrive.
    if (scroll_ > 0) scroll_ = std::min(scroll_ + 1, MaxScroll());
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void ConsoleView::Clear() {
  lines_.clear();
  scroll_ = 0;
}

int ConsoleView::MaxScroll() const { return std::max(0, int(lines_.size()) - rows_); }

void ConsoleView::Scroll(int lines) { scroll_ = std::clamp(scroll_ + lines, 0, MaxScroll()); }

size_t ConsoleView::FirstShown() const {
  // Clamped again because the number of rows may have changed since scroll_ was set. With 100
  // lines, 10 rows and a scroll of 5, the first line shown is 85.
  const int scroll = std::clamp(scroll_, 0, MaxScroll());
  return size_t(std::max(0, int(lines_.size()) - rows_ - scroll));
}

}  // namespace engine
