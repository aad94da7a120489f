/*
 * Checks an external address against a strict https form, records it and, in Launch mode, starts
 * xdg-open on it. Open runs the check first, so a refused address is neither recorded nor
 * launched. The mode, the record and the list of started processes are process-wide state behind
 * static methods. Finished processes are collected just before the next launch, not when they
 * exit.
 */
#include "engine/core/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

UrlOpener::Mode g_mode = UrlOpener::Mode::Record;
std::vector<std::string> g_opened;
std::vector<pid_t> g_children;

constexpr std::string_view kScheme = "https://";
constexpr size_t kMaxLength = 512;

bool HostChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'; }
bool PathChar(char c) { return HostChar(c) || c == '/' || c == '?' || c == '=' || c == '_'; }

// Our opener processes are reaped once they are gone, without blocking the
// frame; other children of the process are none of our business.
void ReapFinishedChildren() {
  // waitpid gives 0 while the child still runs. Its pid (now collected) or -1 (nothing to wait
  // for) both drop the entry.
  std::erase_if(g_children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool Launch(const std::string& address) {
  ReapFinishedChildren();
  char program[] = "xdg-open";
  std::string arg = address;
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Warning("UrlOpener: could not start xdg-open for " + address);
    return false;
  }
  g_children.push_back(pid);
  return true;
}

}  // namespace

void UrlOpener::SetMode(Mode mode) { g_mode = mode; }
UrlOpener::Mode UrlOpener::mode() { return g_mode; }

bool UrlOpener::IsSafeAddress(std::string_view address) {
  if (address.size() > kMaxLength || !address.starts_with(kScheme)) return false;
  const std::string_view rest = address.substr(kScheme.size());
  const size_t slash = rest.find('/');
  // Without a slash, find gives npos and the whole rest counts as host. A '?' straight after the
  // host is therefore refused: a query needs a slash before it. A port or user name fails too,
  // since ':' and '@' are in neither set.
  const std::string_view host = rest.substr(0, slash);
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (char c : host)
    if (!HostChar(c)) return false;
  if (slash == std::string_view::npos) return true;
  for (char c : rest.substr(slash))
    if (!PathChar(c)) return false;
  return true;
}

bool UrlOpener::Open(std::string_view address) {
  if (!IsSafeAddress(address)) {
    Log::Error("<color=red>UrlOpener:</color> refusing to open \"" + std::string(address) +
               "\": not a plain https address");
    return false;
  }
  g_opened.emplace_back(address);
  Log::Info("UrlOpener: " + std::string(address));
  if (g_mode == Mode::Launch) Launch(std::string(address));
  return true;
}

const std::vector<std::string>& UrlOpener::opened() { return g_opened; }
void UrlOpener::ClearOpened() { g_opened.clear(); }

}  // namespace engine
