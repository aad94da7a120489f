#pragma once
// What the in-game console shows and how its keys act on it: the output
// lines (markup allowed), the line being typed, the history of submitted
// lines (Up/Down) and how far the output is scrolled back (PageUp/PageDown,
// the wheel). Running a line is the caller's job; this keeps no link to
// the command table, the input devices or the renderer.
//
//   view.Type(input.text());
//   if (enterPressed) { std::string line = view.Submit(); run(line); }
#include <deque>
#include <string>
#include <string_view>

namespace engine {

class ConsoleView {
 public:
  static constexpr size_t kMaxLines = 1000;
  static constexpr size_t kMaxHistory = 100;

  bool open() const { return open_; }
  void SetOpen(bool open);

  // --- the input line ---
  // Printable text only; the console key's own character is dropped.
  void Type(std::string_view text);
  void Backspace();
  // The typed line, now in the history and cleared; the output scrolls back
  // to its end. The caller prints "> line" and runs it.
  std::string Submit();
  void HistoryUp();    // older
  void HistoryDown();  // newer; past the newest an empty line
  const std::string& input() const { return input_; }

  // --- the output ---
  // Each line of the text becomes a row.
  void Print(std::string text);
  void Clear();
  const std::deque<std::string>& lines() const { return lines_; }
  // Rows the output area holds, as the overlay last measured it.
  void SetVisibleRows(int rows) { rows_ = rows > 0 ? rows : 1; }
  int visibleRows() const { return rows_; }
  // Positive scrolls back toward older lines, in lines.
  void Scroll(int lines);
  void PageUp() { Scroll(rows_ - 1 > 0 ? rows_ - 1 : 1); }
  void PageDown() { Scroll(-(rows_ - 1 > 0 ? rows_ - 1 : 1)); }
  int scrollBack() const { return scroll_; }
  // Index of the first output line shown; the shown lines run from there for
  // at most visibleRows().
  size_t FirstShown() const;

 private:
  int MaxScroll() const;
  bool open_ = false;
  std::string input_;
  std::deque<std::string> lines_, history_;
  int historyAt_ = -1;  // -1: editing a new line; else an index into history_ from the newest
  std::string draft_;   // the new line being typed while browsing the history
  int rows_ = 10;
  int scroll_ = 0;
};

}  // namespace engine
