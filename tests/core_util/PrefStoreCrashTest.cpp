// The saved game when the game is killed mid-write (a phone's OS killing the
// app, a flat battery): a writer process gets SIGKILL at random moments
// while it saves, and every write it had confirmed must be there when the
// store opens again, with nothing moved aside as damaged.
//
// A short run by default; LONGSHOT_CRASH_ROUNDS=N runs N kills.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"

namespace {

namespace fs = std::filesystem;

int Rounds() {
  const char* env = std::getenv("LONGSHOT_CRASH_ROUNDS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 12;
}

// Saves an ever-growing counter and a string per slot, confirming each pair
// on the pipe only after both writes returned.
[[noreturn]] void Writer(const fs::path& file, int from, int confirmFd) {
  auto store = engine::OpenSqlitePrefStore(file);
  for (int i = from;; ++i) {
    store->SetInt("Counter", i);
    store->SetString("Slot" + std::to_string(i % 8), std::to_string(i));
    if (write(confirmFd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

TEST(PrefStoreCrash, AWriterKilledAtAnyMomentLosesNoConfirmedWrite) {
  coretest::TempDir dir;
  coretest::LogCapture log(engine::LogLevel::Warning);  // a kill before the first write leaves an empty file
  const fs::path file = dir.path() / "prefs.db";
  engine::Random random(20261224);
  int next = 1;          // the first value the next writer saves
  int lastConfirmed = 0;  // across rounds: a writer may die before confirming anything
  const int rounds = Rounds();
  for (int round = 0; round < rounds; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(file, next, fds[1]);
    }
    close(fds[1]);
    // Kill at a random point: before the first write, mid-way, or late.
    std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, 40000)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    int confirmed = lastConfirmed, value = 0;
    while (read(fds[0], &value, sizeof value) == sizeof value) confirmed = value;
    lastConfirmed = confirmed;
    close(fds[0]);

    auto store = engine::OpenSqlitePrefStore(file);
    const int counter = store->GetInt("Counter", 0);
    SCOPED_TRACE("round " + std::to_string(round) + ", confirmed " + std::to_string(confirmed));
    // The write in flight at the kill may or may not have landed.
    EXPECT_GE(counter, confirmed);
    EXPECT_LE(counter, std::max(next, confirmed + 1));
    if (confirmed >= 1) {
      const std::string slot = store->GetString("Slot" + std::to_string(confirmed % 8), "");
      // Unconfirmed writes of later rounds may have reached the same slot.
      const int saved = slot.empty() ? -1 : std::atoi(slot.c_str());
      EXPECT_TRUE(saved >= confirmed && (saved - confirmed) % 8 == 0) << "slot holds \"" << slot << "\"";
    }
    next = counter + 1;
  }
  for (const auto& line : log.lines) ADD_FAILURE() << "the store was not opened cleanly: " << line;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
}

}  // namespace
