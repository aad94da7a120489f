/*
 * Accepts or refuses a file name in two stages: first by its text alone, then by resolving
 * symbolic links in both root and target and checking that one still contains the other. Each
 * refusal goes through fail, which fills error.
 */
#include "engine/core/ContentPath.h"

namespace engine {

namespace {
// Compares whole path components, so /content2 is not within /content, which a plain string prefix
// test would accept.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}
}  // namespace

std::optional<std::filesystem::path> ResolveInsideContent(const std::filesystem::path& root,
                                                          const std::string& relative, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::filesystem::path> {
    if (error) *error = "\"" + relative + "\" " + why;
    return std::nullopt;
  };
  if (relative.empty()) return fail("is empty");
  if (relative.find('\0') != std::string::npos) return fail("holds a NUL byte");
  const std::filesystem::path rel(relative);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
    return fail("is an absolute path; content paths are relative to the content folder");
  for (const auto& part : rel)
    if (part == "..") return fail("climbs out with \"..\"; content paths stay inside the content folder");
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
  if (ec) return fail("cannot be resolved: the content folder " + root.string() + " is unreadable");
  // weakly_canonical tolerates missing trailing parts, so a file that does not exist still
  // resolves.
  const std::filesystem::path full = std::filesystem::weakly_canonical(root / rel, ec);
  if (ec) return fail("cannot be resolved inside the content folder");
  if (!IsWithin(full, base)) return fail("leads out of the content folder (through a symbolic link)");
  // Returned under the caller's own root, not in its resolved form.
  return root / rel;
}

}  // namespace engine
