/*
 * Reads and writes fuzz cases as a short line-based header, a "---" line and the raw text. Both
 * directions use binary streams, so the text comes back byte for byte. Failures are reported
 * through the error string, which must not be null.
 */
#include "tools/fuzz/FuzzCase.h"

#include <fstream>
#include <sstream>

namespace fuzz {

std::optional<FuzzCase> ReadCase(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path.string();
    return std::nullopt;
  }
  std::stringstream all;
  all << in.rdbuf();
  const std::string s = all.str();
  // The first separator counts, so the text may hold "---" lines of its own. It needs a newline
  // before it, so at least one line, even an empty one, must come first.
  const size_t sep = s.find("\n---\n");
  if (sep == std::string::npos) {
    *error = path.string() + ": no \"---\" line between the header and the text";
    return std::nullopt;
  }
  FuzzCase c;
  c.text = s.substr(sep + 5);
  std::istringstream header(s.substr(0, sep));
  bool haveKind = false;
  for (std::string line; std::getline(header, line);) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      // A line of only "#" and spaces yields an empty piece; substr would throw if given npos.
      // Several note lines are joined with spaces.
      c.note += (c.note.empty() ? "" : " ") + line.substr(line.find_first_not_of("# ") == std::string::npos
                                                              ? line.size()
                                                              : line.find_first_not_of("# "));
      continue;
    }
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "kind" && (value == "content" || value == "console")) {
      c.kind = value == "content" ? FuzzCase::Kind::Content : FuzzCase::Kind::Console;
      haveKind = true;
    } else if (key == "file") {
      c.file = value;
    } else if (key == "expect-error") {
      c.expectError = value;
    } else {
      *error = path.string() + ": unknown header line \"" + line + "\"";
      return std::nullopt;
    }
  }
  // The kind defaults to Content, so haveKind is what tells a stated kind from an absent one.
  if (!haveKind || (c.kind == FuzzCase::Kind::Content && c.file.empty())) {
    *error = path.string() + ": needs \"kind content|console\" and, for content, \"file\"";
    return std::nullopt;
  }
  return c;
}

bool WriteCase(const std::filesystem::path& path, const FuzzCase& c, std::string* error) {
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    *error = "cannot write " + path.string();
    return false;
  }
  // Note, file and expectError must each be a single line, since ReadCase would take anything
  // after a line break as another header line.
  if (!c.note.empty()) out << "# " << c.note << "\n";
  out << "kind " << (c.kind == FuzzCase::Kind::Content ? "content" : "console") << "\n";
  if (!c.file.empty()) out << "file " << c.file << "\n";
  if (!c.expectError.empty()) out << "expect-error " << c.expectError << "\n";
  out << "---\n" << c.text;
  return bool(out);
}

}  // namespace fuzz
