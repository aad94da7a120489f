/*
 * Runs one contract of reads and writes against both PrefStore backends, then checks what is
 * peculiar to the SQLite one: values across a reopen, commit timing, failed writes, read-only
 * folders and unusable files. The backends are reached through engine::MakeMemoryPrefStore and
 * engine::OpenSqlitePrefStore, while RawDb looks at or alters the same file through a separate
 * connection. Each test works in its own TempDir, and a LogCapture shows how often and at what
 * level a problem was reported. Tests that look at the file afterwards first let the store go out
 * of scope, so that what they read comes from disk and not from the open store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "TestSupport.h"
#include "engine/core/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PrefStore;
using testing::HasSubstr;

// ---- Behaviour both stores share ----

class PrefStoreContract : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // TempDir leaves its path empty when the directory can't be created. Stopping here keeps the
    // SQLite case from opening a relative "prefs.db" in the working directory.
    ASSERT_FALSE(dir_.path().empty());
    // The string_view makes this a comparison of text; two const char pointers would be compared
    // by address.
    store_ = std::string_view(GetParam()) == "memory" ? engine::MakeMemoryPrefStore()
                                                      : engine::OpenSqlitePrefStore(dir_.path() / "prefs.db");
  }
  // Members are destroyed in reverse order, so the store closes its database before the log
  // capture ends and before this directory is deleted. Keep store_ last.
  coretest::TempDir dir_;
  coretest::LogCapture log_;
  std::unique_ptr<PrefStore> store_;
};

TEST_P(PrefStoreContract, AbsentKeysGiveTheDefaultOfEachKind) {
  EXPECT_EQ(store_->GetInt("Cash", 0), 0);
  EXPECT_EQ(store_->GetInt("LevelId", 1), 1);
  EXPECT_EQ(store_->GetFloat("Sensitivity", 0.5f), 0.5f);
  EXPECT_EQ(store_->GetString("Music", "On"), "On");
  EXPECT_FALSE(store_->HasKey("Cash"));
  // A missing key is a normal case, so it must not produce a log line.
  EXPECT_TRUE(log_.lines.empty());
}

TEST_P(PrefStoreContract, ReadsSeeWritesAndAKeyHoldsOneKind) {
  store_->SetInt("Cash", 1500);
  store_->SetFloat("Sensitivity", 0.75f);
  store_->SetString("Weapon1", "Unlocked");
  EXPECT_EQ(store_->GetInt("Cash", 0), 1500);
  EXPECT_EQ(store_->GetFloat("Sensitivity", 0.5f), 0.75f);
  EXPECT_EQ(store_->GetString("Weapon1", "Locked"), "Unlocked");
  EXPECT_TRUE(store_->HasKey("Cash"));

  // Read as another kind: the default, and the stored value is untouched.
  EXPECT_EQ(store_->GetFloat("Cash", -1.0f), -1.0f);
  EXPECT_EQ(store_->GetString("Cash", "none"), "none");
  EXPECT_EQ(store_->GetInt("Sensitivity", 7), 7);
  EXPECT_EQ(store_->GetInt("Weapon1", 3), 3);
  // The four mismatched reads above must not have converted or dropped the integer.
  EXPECT_EQ(store_->GetInt("Cash", 0), 1500);

  // A write replaces value and kind.
  store_->SetString("Cash", "lots");
  // The old integer is gone once a string is written, so the default 0 comes back and not 1500.
  EXPECT_EQ(store_->GetInt("Cash", 0), 0);
  EXPECT_EQ(store_->GetString("Cash", ""), "lots");
  store_->SetInt("Cash", 20);
  EXPECT_EQ(store_->GetInt("Cash", 0), 20);
  EXPECT_EQ(store_->GetString("Cash", "x"), "x");
  EXPECT_TRUE(log_.lines.empty()) << "mismatched reads are silent; the game relies on defaults";
}

TEST_P(PrefStoreContract, KeysAreTakenLiterally) {
  // Keys that would go wrong if pasted into SQL text, matched as a pattern, or cut at a zero byte.
  // The explicit length 10 keeps the part after the zero byte in the last key: 3 letters, the
  // zero, 6 letters.
  const std::string awkward[] = {"Robert'); DROP TABLE prefs;--", "with \"double\" quotes", "percent % and _", "",
                                 "Stars1", "Stars10", "ключ ☆", std::string("nul\0inside", 10)};
  // Each key gets its own number, 104 for "Stars1" and 105 for "Stars10". All writes happen before
  // the first read, so two keys that shared an entry would show up as a wrong number.
  for (size_t i = 0; i < std::size(awkward); ++i) store_->SetInt(awkward[i], static_cast<int>(i) + 100);
  for (size_t i = 0; i < std::size(awkward); ++i)
    EXPECT_EQ(store_->GetInt(awkward[i], -1), static_cast<int>(i) + 100) << awkward[i];
  // Neither key was written. "Stars" is a prefix of two stored keys, and "nul" is what would be
  // left of the last one if it ended at its zero byte.
  EXPECT_FALSE(store_->HasKey("Stars"));
  EXPECT_FALSE(store_->HasKey("nul"));
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefStoreContract, testing::Values("memory", "sqlite"));

// ---- The file-backed store ----

std::string ReadFile(const fs::path& p) {
  // A file that can't be opened reads as an empty string, without an error.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole content of the file. Parent directories are not created, so callers make them
// first.
void WriteFile(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second connection, as another process or a person with a SQLite shell would have.
class RawDb {
 public:
  // SQLite creates a missing database file, which MakeForeignDatabase relies on.
  explicit RawDb(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~RawDb() { sqlite3_close(db_); }
  // Runs one or more statements separated by semicolons and returns SQLite's result code, so a
  // test can assert that its setup worked.
  int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  std::string QueryText(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string result = "<error>";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      else if (rc == SQLITE_DONE)
        result = "<none>";
    }
    // The text was copied into result before this, because SQLite's pointer dies with the
    // statement. Finalizing a null statement, as after a failed prepare, does nothing.
    sqlite3_finalize(stmt);
    return result;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Lists what was set aside in a folder, in no fixed order. Files ending in -wal and -shm count as
// well, so a caller that wants databases alone has to filter. The folder must exist, or the
// iterator throws.
std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("prefs.db.damaged-")) out.push_back(entry.path());
  return out;
}

class SqlitePrefStoreTest : public testing::Test {
 protected:
  // TempDir does not create the "save" folder. Either the store makes it on opening or the test
  // does so before writing a file there.
  fs::path File() const { return dir_.path() / "save" / "prefs.db"; }
  coretest::TempDir dir_;
  coretest::LogCapture log_;
};

TEST_F(SqlitePrefStoreTest, ValuesSurviveReopeningExactly) {
  // More digits than a float holds. The check after reopening uses exact equality, so the stored
  // form must keep every bit of the rounded value.
  const float sensitivity = 0.123456789f;
  {
    auto store = engine::OpenSqlitePrefStore(File());  // the directory does not exist yet
    store->SetInt("Cash", 2500);
    store->SetInt("Min", INT_MIN);
    store->SetInt("Max", INT_MAX);
    store->SetFloat("Sensitivity", sensitivity);
    // The smallest positive float, which becomes 0 if it is written with a fixed number of
    // decimals.
    store->SetFloat("Tiny", std::numeric_limits<float>::denorm_min());
    store->SetFloat("Inf", -std::numeric_limits<float>::infinity());
    // SQLite turns a NaN bound as a double into NULL, so this value needs more care than the other
    // floats.
    store->SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    store->SetString("Music", "Off");
    store->SetString("Empty", "");
    store->SetString("Quote", "it's \"quoted\"; DROP TABLE prefs");
    // The length 3 keeps the zero byte and the "b" after it; a store that treated the value as a C
    // string would return "a".
    store->SetString("Binary", std::string("a\0b", 3));
    store->SetString("Kind", "was a string");
    store->SetInt("Kind", 9);
  }
  // The first store was closed at the end of the block above, so these values can't come from its
  // memory.
  auto store = engine::OpenSqlitePrefStore(File());
  EXPECT_EQ(store->GetInt("Cash", 0), 2500);
  EXPECT_EQ(store->GetInt("Min", 0), INT_MIN);
  EXPECT_EQ(store->GetInt("Max", 0), INT_MAX);
  EXPECT_EQ(store->GetFloat("Sensitivity", 0.5f), sensitivity);
  EXPECT_EQ(store->GetFloat("Tiny", 0), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(store->GetFloat("Inf", 0), -std::numeric_limits<float>::infinity());
  // NaN is not equal to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(store->GetFloat("NaN", 0)));
  EXPECT_EQ(store->GetString("Music", "On"), "Off");
  EXPECT_TRUE(store->HasKey("Empty"));
  EXPECT_EQ(store->GetString("Empty", "default"), "");
  EXPECT_EQ(store->GetString("Quote", ""), "it's \"quoted\"; DROP TABLE prefs");
  EXPECT_EQ(store->GetString("Binary", ""), std::string("a\0b", 3));
  EXPECT_EQ(store->GetInt("Kind", 0), 9);
  EXPECT_EQ(store->GetString("Kind", "default"), "default");
  EXPECT_FALSE(store->HasKey("Never"));
  EXPECT_TRUE(log_.lines.empty());
  // Reopening a healthy file must not treat it as damaged.
  EXPECT_TRUE(MovedAside(File().parent_path()).empty());
}

TEST_F(SqlitePrefStoreTest, EachWriteIsCommittedBeforeTheCallReturns) {
  auto store = engine::OpenSqlitePrefStore(File());
  // Opened after the store, because opening the store creates the folder this connection needs.
  RawDb other(File());
  // The journal mode is recorded in the database file, so a second connection can see it. With a
  // write-ahead log, readers can work while the store has the file open.
  EXPECT_EQ(other.QueryText("PRAGMA journal_mode"), "wal");
  // Four writes: 0, 500, 1000 and 1500. Each is checked before the next, so a store that gathered
  // writes into batches would fail here.
  for (int cash = 0; cash < 2000; cash += 500) {
    store->SetInt("Cash", cash);
    // Another connection sees it while the store is still open: nothing is held back.
    EXPECT_EQ(other.QueryText("SELECT ivalue FROM prefs WHERE key = 'Cash'"), std::to_string(cash));
  }
  store->SetString("Music", "Off");
  EXPECT_EQ(other.QueryText("SELECT svalue FROM prefs WHERE key = 'Music'"), "Off");
}

TEST_F(SqlitePrefStoreTest, AFailedWriteIsLoggedWithItsKeyAndKeptForTheRun) {
  auto store = engine::OpenSqlitePrefStore(File());
  store->SetInt("Cash", 100);
  RawDb other(File());
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock

  // SQLite allows one writer at a time, so this write can't reach the file while the other
  // connection is in its transaction.
  store->SetInt("Cash", 600);
  store->SetInt("Cash", 700);  // still failing: not logged again
  // Reads in the same run return the newest value although it is not on disk.
  EXPECT_EQ(store->GetInt("Cash", 0), 700);
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.entries[0].first, LogLevel::Error);
  EXPECT_THAT(log_.entries[0].second, HasSubstr("\"Cash\""));
  EXPECT_THAT(log_.entries[0].second, HasSubstr(File().string()));

  // Releases the lock, so the next write of the same key can reach the file.
  ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
  store->SetInt("Cash", 800);
  // Closes the store first, so that 800 below is read from the file.
  store.reset();
  EXPECT_EQ(engine::OpenSqlitePrefStore(File())->GetInt("Cash", 0), 800);
  // Neither the write that succeeded nor the reopening adds to the single error line.
  EXPECT_EQ(log_.lines.size(), 1u);
}

TEST_F(SqlitePrefStoreTest, AnUnusableDirectoryFallsBackToMemory) {
  // A regular file in the place of a parent directory makes creating the folder fail even for
  // root, whom permission bits would not stop.
  WriteFile(dir_.path() / "blocker", "a file where a directory should be");
  const fs::path file = dir_.path() / "blocker" / "longshot" / "prefs.db";
  auto store = engine::OpenSqlitePrefStore(file);
  // Callers get a working store even when no file can be opened, so they need no null check for
  // this case.
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.entries[0].first, LogLevel::Error);
  EXPECT_THAT(log_.entries[0].second, HasSubstr(file.string()));
  EXPECT_THAT(log_.entries[0].second, HasSubstr("in memory"));
  store->SetInt("Cash", 5);
  EXPECT_EQ(store->GetInt("Cash", 0), 5);
  // The fallback must not delete or overwrite what stood in the way.
  EXPECT_EQ(ReadFile(dir_.path() / "blocker"), "a file where a directory should be");
}

TEST_F(SqlitePrefStoreTest, AnEmptyFileBecomesAStoreInPlace) {
  fs::create_directories(File().parent_path());
  WriteFile(File(), "");
  // The temporary store is destroyed at the end of this statement, so the next line opens a closed
  // file.
  engine::OpenSqlitePrefStore(File())->SetInt("Cash", 3);
  EXPECT_EQ(engine::OpenSqlitePrefStore(File())->GetInt("Cash", 0), 3);
  // Two openings, one line: the second finds a proper store and has nothing to report.
  ASSERT_EQ(log_.lines.size(), 1u) << "set up in place, said once";
  EXPECT_EQ(log_.entries[0].first, LogLevel::Info);
  EXPECT_THAT(log_.lines[0], HasSubstr(File().string()));
  EXPECT_THAT(log_.lines[0], HasSubstr("was an empty file"));
  EXPECT_TRUE(MovedAside(File().parent_path()).empty());
}

// Runs `body` in a child process that cannot write to the save folder
// (as an unprivileged user when the tests run as root, who may write
// anywhere); its exit code is the result.
int RunWithoutWriteAccess(const fs::path& dir, const std::function<int()>& body) {
  // The temporary directory is created for its owner alone. Others need read and search rights on
  // it, or the child could not reach the save folder after changing its user.
  fs::permissions(dir.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  // Without write permission on the folder, SQLite can't create its -wal and -shm files there
  // either.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  for (const auto& entry : fs::directory_iterator(dir))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const pid_t child = fork();
  if (child == 0) {
    // The group is changed first, because a process that has given up root may no longer change
    // it. Exit code 100 means the switch failed and the body never ran.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    // _exit skips destructors and exit handlers. The child holds copies of the parent's fixture,
    // and running its cleanup would delete the directory the parent still uses.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Lets the parent write to the folder again, which the next round needs to delete it.
  fs::permissions(dir, fs::perms::owner_all);
  // A death by signal is reported above the codes in use: signal 11 gives 211, while the body
  // below returns at most 31 and a failed user switch gives 100.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

TEST_F(SqlitePrefStoreTest, ASaveInAReadOnlyFolderIsPlayedButNotChanged) {
  for (bool unmergedLog : {false, true}) {
    SCOPED_TRACE(unmergedLog ? "the last writer was killed: its log is unmerged" : "closed cleanly");
    // Each round starts from no save at all, so the second does not inherit the first one's
    // read-only files.
    fs::remove_all(File().parent_path());
    {
      auto store = engine::OpenSqlitePrefStore(File());
      store->SetInt("Cash", 2500);
      store->SetString("Music", "Off");
    }
    if (unmergedLog) {
      // The store above is already closed. An SQLite connection must not be carried across a fork,
      // so the child opens its own.
      const pid_t writer = fork();
      if (writer == 0) {
        auto store = engine::OpenSqlitePrefStore(File());
        store->SetInt("Cash", 2600);
        _exit(0);  // no close: the write stays in prefs.db-wal
      }
      waitpid(writer, nullptr, 0);
      // Checks the premise of this round: closing the last connection normally merges and removes
      // the log, so its presence shows that the write is still unmerged.
      ASSERT_TRUE(fs::exists(File().string() + "-wal"));
    }
    // The child starts with a copy of this capture, so it must be empty for the count of one line
    // to hold.
    log_.lines.clear();
    log_.entries.clear();
    const int expectedCash = unmergedLog ? 2600 : 2500;
    const int result = RunWithoutWriteAccess(File().parent_path(), [&] {
      // It was "attempt to write a readonly database" and a run from zero.
      auto store = engine::OpenSqlitePrefStore(File());
      // A failed EXPECT in the child would not reach the parent, so each problem sets a bit of the
      // exit code. A result of 5, for example, is 1 + 4: progress lost and the notice not logged
      // once.
      int failures = 0;
      if (store->GetInt("Cash", 0) != expectedCash) failures |= 1;
      if (store->GetString("Music", "On") != "Off") failures |= 2;
      if (log_.lines.size() != 1 || log_.lines[0].find("changes will not be kept") == std::string::npos ||
          log_.lines[0].find(File().string()) == std::string::npos)
        failures |= 4;
      store->SetInt("Cash", 1);
      if (store->GetInt("Cash", 0) != 1) failures |= 8;  // the run itself sees its changes
      if (log_.lines.size() != 1) failures |= 16;        // and is not told again per write
      return failures;
    });
    EXPECT_EQ(result, 0) << "1 progress lost, 2 string lost, 4 not said once, 8 change lost in the run, 16 logged again";
    EXPECT_EQ(engine::OpenSqlitePrefStore(File())->GetInt("Cash", 0), expectedCash) << "the file is unchanged";
  }
}

// Files the store must not use: each is moved aside, named in one log line,
// and the game starts on defaults with a working store.
struct BadFile {
  // make puts the bad file at the given path, and finding is the text expected right after the
  // path in the log line.
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* finding;
};

// GoogleTest finds this by argument lookup and prints the name; otherwise it would dump the bytes
// of the struct.
void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

// The bytes follow a fixed formula, starting 7, 138, 13, so each run tests the same content and
// the file does not begin with an SQLite header.
void MakeGarbage(const fs::path& file) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) % 256));
  WriteFile(file, bytes);
}

void MakeGarbageWithCompanions(const fs::path& file) {
  MakeGarbage(file);
  WriteFile(file.string() + "-wal", std::string(4096, '\x11'));
  WriteFile(file.string() + "-shm", std::string(32768, '\x22'));
}

void MakeCorruptedStore(const fs::path& file) {
  {
    // 400 values of 200 bytes make 80,000 bytes, enough for many pages. Closing the store merges
    // the log into the main file, so the pages are there to be damaged.
    auto store = engine::OpenSqlitePrefStore(file);
    for (int i = 0; i < 400; ++i) store->SetString("Key" + std::to_string(i), std::string(200, 'v'));
  }
  // Keep the header page, scribble over the b-tree pages after it.
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  // Damages bytes 4196 to 12387. The first 4096 bytes stay intact, so the file still looks like a
  // database and the damage has to be found deeper in.
  f.seekp(4096 + 100);
  const std::string junk(8192, '\x5a');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

void MakeForeignDatabase(const fs::path& file) {
  RawDb db(file);
  // Sets no application id, so it stays 0, which is the id the expected log text shows.
  db.Exec("CREATE TABLE highscores (name TEXT, score INTEGER); INSERT INTO highscores VALUES ('ann', 10)");
}

void MakeNewerSchema(const fs::path& file) {
  // The temporary store closes at the end of the statement, before the second connection changes
  // the file.
  engine::OpenSqlitePrefStore(file)->SetInt("Cash", 1);
  RawDb(file).Exec("PRAGMA user_version = 99");
}

void MakeOursWithoutTable(const fs::path& file) {
  engine::OpenSqlitePrefStore(file)->SetInt("Cash", 1);
  // The file keeps the store's own marks in its header and lacks just the table, so it counts as
  // damaged and not as foreign.
  RawDb(file).Exec("DROP TABLE prefs");
}

class BadFileTest : public testing::TestWithParam<BadFile> {
 protected:
  coretest::TempDir dir_;
};

TEST_P(BadFileTest, IsMovedAsideAndTheGameStartsOnDefaults) {
  const fs::path file = dir_.path() / "prefs.db";
  // Runs before the log capture below starts, since some of the makers open a store themselves.
  GetParam().make(file);
  // Log files left beside it belong to it and travel with it.
  const size_t companions = fs::exists(file.string() + "-wal") + fs::exists(file.string() + "-shm");
  // Read before the store is opened, to compare with the set-aside copy later.
  const std::string original = ReadFile(file);

  coretest::LogCapture log;
  auto store = engine::OpenSqlitePrefStore(file);
  ASSERT_NE(store, nullptr);

  ASSERT_EQ(log.lines.size(), 1u);
  const std::string& line = log.entries[0].second;
  EXPECT_EQ(log.entries[0].first, LogLevel::Warning);
  EXPECT_THAT(line, testing::StartsWith("PrefStore: " + file.string() + " " + GetParam().finding));
  EXPECT_THAT(line, HasSubstr("starting with defaults"));

  fs::path aside;
  size_t movedCompanions = 0;
  for (const fs::path& p : MovedAside(dir_.path())) {
    // A name with one of these endings is a companion; anything else must be the one database.
    if (p.string().ends_with("-wal") || p.string().ends_with("-shm")) {
      ++movedCompanions;
    } else {
      EXPECT_TRUE(aside.empty()) << "one database moved aside";
      aside = p;
    }
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(movedCompanions, companions);
  // The semicolon marks the end of the name, so a longer name with -wal or -shm added would not
  // match.
  EXPECT_THAT(line, HasSubstr("moved aside to " + aside.string() + ";"));
  EXPECT_EQ(ReadFile(aside), original) << "the set-aside file is kept as it was";

  // Some makers stored Cash = 1 and one stored Key1, so these two checks show that nothing was
  // carried over from the bad file.
  EXPECT_EQ(store->GetInt("Cash", 0), 0);
  EXPECT_FALSE(store->HasKey("Key1"));
  store->SetInt("Cash", 42);
  store.reset();

  log.Clear();
  EXPECT_EQ(engine::OpenSqlitePrefStore(file)->GetInt("Cash", 0), 42);
  EXPECT_TRUE(log.lines.empty()) << "the fresh store is accepted next time";
}

// Findings that stop after the opening bracket leave the wording of the cause open, since the test
// compares a prefix.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    testing::Values(BadFile{"Garbage", MakeGarbage, "is damaged (reading the schema: file is not a database)"},
                    BadFile{"GarbageWithCompanions", MakeGarbageWithCompanions, "is damaged ("},
                    BadFile{"CorruptedPages", MakeCorruptedStore, "is damaged ("},
                    BadFile{"ForeignDatabase", MakeForeignDatabase, "is a foreign database (application id 0x00000000"},
                    BadFile{"NewerSchema", MakeNewerSchema, "is a foreign database (written by a newer version"},
                    BadFile{"OursWithoutTable", MakeOursWithoutTable, "is damaged (missing its table"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefStoreTest, RepeatedDamageGetsDistinctNames) {
  fs::create_directories(File().parent_path());
  // The three files are damaged within moments of each other, so a name built from a coarse clock
  // alone would repeat. A repeated name would replace an earlier file and leave fewer than three.
  for (int i = 0; i < 3; ++i) {
    MakeGarbage(File());
    engine::OpenSqlitePrefStore(File());
  }
  EXPECT_EQ(MovedAside(File().parent_path()).size(), 3u);
  EXPECT_EQ(log_.lines.size(), 3u);
}

}  // namespace
