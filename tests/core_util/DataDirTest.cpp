/*
 * Checks which directory DefaultDataDir picks for different values of XDG_DATA_HOME and HOME.
 * ScopedEnv sets or clears a variable for one case and puts the earlier state back, so cases do
 * not affect each other.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "engine/core/DataDir.h"

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may stop being valid once setenv or
    // unsetenv runs. An empty optional means the variable was not set at all.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultDataDir, FollowsXdgThenHomeThenWorkingDirectory) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An empty or relative XDG_DATA_HOME counts as unset.
  const Case cases[] = {
      {"/data/xdg", "/home/p", "/data/xdg/longshot"},
      {"", "/home/p", "/home/p/.local/share/longshot"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/longshot"},
      {nullptr, "/home/p", "/home/p/.local/share/longshot"},
      {nullptr, "", "./longshot-data"},
      {nullptr, nullptr, "./longshot-data"},
  };
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(engine::DefaultDataDir(), std::filesystem::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
