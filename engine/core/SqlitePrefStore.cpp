// The persistent preference store: one SQLite file, one row per key.
//
// Durability: WAL journal with synchronous=FULL, so each write is one small
// append to the log plus one fsync, and it is on disk when the call returns.
// A power cut loses nothing already returned and cannot tear the file.
//
// Every value is also kept in an in-memory store loaded at open; reads never
// touch the file. If a write fails (disk full, file locked by someone else)
// the memory copy still has the value, so the run carries on consistently and
// only persistence is lost, which is logged.
//
// Opening an existing file checks that it is a database, that it carries our
// application id and table, and that it passes a quick integrity check. A file
// failing any of these is moved aside (never deleted: it may be worth
// recovering by hand) and a fresh store starts on defaults. Failures that say
// nothing about the file itself (locked, unreadable directory) leave it alone.
// A sound file that cannot be written (a read-only folder, a full disk) is
// then opened read-only: the run plays with the saved progress, says once
// that changes will not be kept, and keeps them in memory. Only when even
// reading fails does the run use memory alone.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <limits>
#include <set>
#include <utility>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/PrefStore.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kApplicationId = 0x4C6E5370;  // "LnSp"
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 500;
constexpr std::string_view kTag = "<color=orange>PrefStore:</color> ";

enum class Kind : int { Int = 1, Float = 2, String = 3 };

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL,"  // Kind
    "  ivalue INTEGER,"
    "  fvalue REAL,"  // NULL for a NaN: SQLite stores NaN as NULL
    "  svalue TEXT"
    ") WITHOUT ROWID;";

constexpr const char* kSelectAll = "SELECT key, kind, ivalue, fvalue, svalue FROM prefs";

constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue, "
    "fvalue = excluded.fvalue, svalue = excluded.svalue";

std::string Quoted(std::string_view key) {
  std::string s;
  s.reserve(key.size() + 2);
  s += '"';
  s += key;
  s += '"';
  return s;
}

// What inspecting a file found.
enum class Verdict {
  Usable,       // ours and sound
  Empty,        // a database with nothing in it yet: initialise in place
  Damaged,      // not a database, or fails the integrity check
  Foreign,      // a sound database that is not ours
  Unavailable,  // could not be examined; says nothing about the file
};

struct Inspection {
  Verdict verdict = Verdict::Unavailable;
  std::string reason;
};

bool IsDamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Inspection Failure(sqlite3* db, int code, std::string_view what) {
  std::string reason(what);
  reason += ": ";
  reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return {IsDamageCode(code) ? Verdict::Damaged : Verdict::Unavailable, std::move(reason)};
}

// Runs a query that answers one integer; no row reads as 0.
int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      out = sqlite3_column_int64(stmt, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      out = 0;
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// PRAGMA quick_check answers "ok" or lists problems; the first is reported.
int QuickCheck(sqlite3* db, std::string& firstProblem) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      firstProblem = text ? reinterpret_cast<const char*>(text) : "";
      // The report spans lines and opens with a banner; the log wants one line.
      constexpr std::string_view kBanner = "*** in database main ***\n";
      if (firstProblem.starts_with(kBanner)) firstProblem.erase(0, kBanner.size());
      for (char& c : firstProblem)
        if (c == '\n') c = ' ';
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

Inspection Inspect(sqlite3* db) {
  int64_t objects = 0, appId = 0, version = 0;
  int rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", objects);
  if (rc != SQLITE_OK) return Failure(db, rc, "reading the schema");
  if ((rc = QueryInt(db, "PRAGMA application_id", appId)) != SQLITE_OK) return Failure(db, rc, "reading the header");
  if ((rc = QueryInt(db, "PRAGMA user_version", version)) != SQLITE_OK) return Failure(db, rc, "reading the header");

  if (appId == 0 && objects == 0) return {Verdict::Empty, {}};
  if (static_cast<int32_t>(appId) != kApplicationId) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "application id 0x%08x, %lld schema objects", static_cast<unsigned>(appId),
                  static_cast<long long>(objects));
    return {Verdict::Foreign, buf};
  }
  if (version > kSchemaVersion)
    return {Verdict::Foreign, "written by a newer version of the game (schema " + std::to_string(version) + ")"};

  std::string problem;
  if ((rc = QuickCheck(db, problem)) != SQLITE_OK) return Failure(db, rc, "integrity check");
  if (problem != "ok") return {Verdict::Damaged, "integrity check: " + problem};

  sqlite3_stmt* stmt = nullptr;
  rc = sqlite3_prepare_v2(db, kSelectAll, -1, &stmt, nullptr);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_OK) {
    Inspection result = Failure(db, rc, "missing its table");
    // Our id without our table cannot come from a working copy of the game.
    if ((rc & 0xff) == SQLITE_ERROR) result.verdict = Verdict::Damaged;
    return result;
  }
  return {Verdict::Usable, {}};
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path p = file;
  p += std::string(suffix);
  return p;
}

constexpr std::string_view kCompanions[] = {"-wal", "-shm"};

// Which of the file's -wal and -shm were there before we looked at it.
struct Companions {
  bool present[std::size(kCompanions)] = {};
};

Companions FindCompanions(const fs::path& file) {
  Companions c;
  std::error_code ec;
  for (size_t i = 0; i < std::size(kCompanions); ++i) c.present[i] = fs::exists(WithSuffix(file, kCompanions[i]), ec);
  return c;
}

// Moves the file and the companions it came with (they belong to it) to a
// free "<file>.damaged-<time>" name; ones our own look created are dropped.
// Returns the new name, or empty on failure.
fs::path MoveAside(const fs::path& file, const Companions& companions, std::string& error) {
  std::error_code ec;
  const std::string base = file.string() + ".damaged-" + Timestamp();
  fs::path target = base;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (size_t i = 0; i < std::size(kCompanions); ++i) {
    const fs::path from = WithSuffix(file, kCompanions[i]);
    if (!fs::exists(from, ec)) continue;
    if (companions.present[i]) fs::rename(from, WithSuffix(target, kCompanions[i]), ec);
    // A companion left behind would be replayed into the fresh file.
    if (!companions.present[i] || ec) fs::remove(from, ec);
  }
  return target;
}

class Database {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { Close(); }

  int Open(const fs::path& file, bool create) {
    Close();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    return rc;
  }
  void Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  sqlite3* get() const { return db_; }
  sqlite3* release() { return std::exchange(db_, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

// SQLite removes a database's -wal and -shm when the last connection closes,
// even for a file it could not read. While a file is only being examined its
// companions must survive, so they can be moved aside with it.
void KeepCompanionsOnClose(sqlite3* db, bool keep) {
  int flag = keep ? 1 : 0;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string Describe(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// Journal and sync settings are per connection (WAL sticks to the file, but
// setting it again is free), so they are applied on every open.
int Configure(sqlite3* db, std::string& error) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* mode = sqlite3_column_text(stmt, 0);
    // Some file systems cannot hold the WAL index; the rollback journal with
    // full sync is slower but just as durable, so that is only worth a note.
    if (mode && std::string_view(reinterpret_cast<const char*>(mode)) != "wal")
      Log::Warning(std::string(kTag) + "WAL journal unavailable, using " + reinterpret_cast<const char*>(mode));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=FULL");
  if (rc != SQLITE_OK) error = Describe(db, rc);
  return rc;
}

int CreateSchema(sqlite3* db, std::string& error) {
  const std::string sql = std::string("BEGIN;") + kCreateSchema + "PRAGMA application_id=" +
                          std::to_string(kApplicationId) + ";PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                          ";COMMIT;";
  const int rc = Exec(db, sql.c_str());
  if (rc != SQLITE_OK) {
    error = Describe(db, rc);
    Exec(db, "ROLLBACK");
  }
  return rc;
}

class SqlitePrefStore final : public PrefStore {
 public:
  SqlitePrefStore(fs::path file, sqlite3* db, bool readOnly = false)
      : file_(std::move(file)), db_(db), readOnly_(readOnly) {}
  ~SqlitePrefStore() override {
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
  }

  // Prepares the write statement and reads every row into memory. A failure
  // here means the file cannot be trusted.
  int Load(std::string& error) {
    int rc = readOnly_ ? SQLITE_OK : sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc != SQLITE_OK) {
      error = Describe(db_, rc);
      return rc;
    }
    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(select)) == SQLITE_ROW) {
      LoadRow(select);
      rc = SQLITE_OK;
    }
    sqlite3_finalize(select);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    error = Describe(db_, rc);
    return rc;
  }

  int GetInt(std::string_view key, int defaultValue) override { return cache_->GetInt(key, defaultValue); }
  float GetFloat(std::string_view key, float defaultValue) override { return cache_->GetFloat(key, defaultValue); }
  std::string GetString(std::string_view key, std::string_view defaultValue) override {
    return cache_->GetString(key, defaultValue);
  }
  bool HasKey(std::string_view key) override { return cache_->HasKey(key); }
  std::vector<PrefWrite> Entries() override { return cache_->Entries(); }

  void SetInt(std::string_view key, int value) override {
    cache_->SetInt(key, value);
    Persist(key, Kind::Int, [&] { return sqlite3_bind_int64(upsert_, 3, value); });
  }
  void SetFloat(std::string_view key, float value) override {
    cache_->SetFloat(key, value);
    Persist(key, Kind::Float, [&] { return sqlite3_bind_double(upsert_, 4, value); });
  }
  void SetString(std::string_view key, std::string_view value) override {
    cache_->SetString(key, value);
    Persist(key, Kind::String, [&] {
      return sqlite3_bind_text64(upsert_, 5, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    });
  }

 private:
  void LoadRow(sqlite3_stmt* row) {
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    const std::string_view key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    const int64_t kind = sqlite3_column_int64(row, 1);
    switch (kind) {
      case static_cast<int>(Kind::Int): {
        const int64_t v = sqlite3_column_int64(row, 2);
        if (sqlite3_column_type(row, 2) == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max()) {
          cache_->SetInt(key, static_cast<int>(v));
          return;
        }
        break;
      }
      case static_cast<int>(Kind::Float):
        cache_->SetFloat(key, sqlite3_column_type(row, 3) == SQLITE_NULL
                                  ? std::numeric_limits<float>::quiet_NaN()
                                  : static_cast<float>(sqlite3_column_double(row, 3)));
        return;
      case static_cast<int>(Kind::String):
        if (sqlite3_column_type(row, 4) != SQLITE_NULL) {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 4));
          cache_->SetString(key, std::string_view(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(row, 4))));
          return;
        }
        break;
      default: break;
    }
    // Rows the game never writes: reads of this key fall back to defaults.
    Log::Warning(std::string(kTag) + "ignoring key " + Quoted(key) + " in " + file_.string() +
                 ": value does not match its kind " + std::to_string(kind));
  }

  // Binds and runs the upsert for one key; SQLITE_OK or the failing code
  // with `error` set.
  template <typename BindValue>
  int Write(std::string_view key, Kind kind, BindValue bindValue, std::string& error) {
    // Unused value columns are NULL; every parameter is rebound on each write.
    int rc = sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, static_cast<int>(kind));
    for (int column = 3; rc == SQLITE_OK && column <= 5; ++column) rc = sqlite3_bind_null(upsert_, column);
    if (rc == SQLITE_OK) rc = bindValue();
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    if (rc != SQLITE_OK) error = Describe(db_, rc);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);  // drop the pointers into the caller's strings
    return rc;
  }

  int WriteValue(const PrefWrite& w, std::string& error) {
    if (const int* i = std::get_if<int>(&w.value))
      return Write(w.key, Kind::Int, [&] { return sqlite3_bind_int64(upsert_, 3, *i); }, error);
    if (const float* f = std::get_if<float>(&w.value))
      return Write(w.key, Kind::Float, [&] { return sqlite3_bind_double(upsert_, 4, *f); }, error);
    const std::string& text = std::get<std::string>(w.value);
    return Write(w.key, Kind::String, [&] {
      return sqlite3_bind_text64(upsert_, 5, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }, error);
  }

  template <typename BindValue>
  void Persist(std::string_view key, Kind kind, BindValue bindValue) {
    if (readOnly_) return;  // said once when the store was opened
    std::string error;
    Settle(key, Write(key, kind, bindValue, error), error);
  }

  void Settle(std::string_view key, int rc, const std::string& error) {
    if (rc == SQLITE_OK) {
      if (!failingKeys_.empty()) {
        const auto it = failingKeys_.find(key);
        if (it != failingKeys_.end()) failingKeys_.erase(it);
      }
      return;
    }
    // One line per key until it saves again, so a slider dragged on a full
    // disk does not flood the log.
    if (failingKeys_.emplace(key).second)
      Log::Error(std::string(kTag) + "could not save " + Quoted(key) + " to " + file_.string() + " (" + error +
                 "); the value is kept for this run only");
  }

 public:
  // One transaction: the log gets one commit record for all the rows, so a
  // stop anywhere before it leaves the old values and after it the new.
  void SetMany(const std::vector<PrefWrite>& writes) override {
    cache_->SetMany(writes);
    if (writes.empty() || readOnly_) return;
    std::string error;
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) error = Describe(db_, rc);
    for (size_t i = 0; rc == SQLITE_OK && i < writes.size(); ++i) rc = WriteValue(writes[i], error);
    if (rc == SQLITE_OK && (rc = Exec(db_, "COMMIT")) != SQLITE_OK) error = Describe(db_, rc);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    for (const PrefWrite& w : writes) Settle(w.key, rc, error);
  }

 private:
  fs::path file_;
  sqlite3* db_;
  bool readOnly_;
  sqlite3_stmt* upsert_ = nullptr;
  std::unique_ptr<PrefStore> cache_ = MakeMemoryPrefStore();
  std::set<std::string, std::less<>> failingKeys_;
};

std::unique_ptr<PrefStore> InMemoryFallback(const fs::path& file, const std::string& why) {
  Log::Error(std::string(kTag) + "cannot use " + file.string() + " (" + why +
             "); preferences are kept in memory for this run only");
  return MakeMemoryPrefStore();
}

// Opens a file known to exist. Returns the store, or null with `inspection`
// saying why not.
std::unique_ptr<PrefStore> OpenExisting(const fs::path& file, Inspection& inspection) {
  std::error_code ec;
  const bool zeroLength = fs::file_size(file, ec) == 0 && !ec;
  Database db;
  int rc = db.Open(file, false);
  if (rc != SQLITE_OK) {
    inspection = Failure(db.get(), rc, "opening");
    return nullptr;
  }
  // SQLite quietly falls back to reading a file it may not write.
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    inspection = {Verdict::Unavailable, "the file is read-only"};
    return nullptr;
  }
  KeepCompanionsOnClose(db.get(), true);
  inspection = Inspect(db.get());
  if (inspection.verdict != Verdict::Usable && inspection.verdict != Verdict::Empty) return nullptr;
  KeepCompanionsOnClose(db.get(), false);

  std::string error;
  if (Configure(db.get(), error) != SQLITE_OK) {
    inspection = {Verdict::Unavailable, error};
    return nullptr;
  }
  if (inspection.verdict == Verdict::Empty) {
    if ((rc = CreateSchema(db.get(), error)) != SQLITE_OK) {
      inspection = {IsDamageCode(rc) ? Verdict::Damaged : Verdict::Unavailable, error};
      return nullptr;
    }
    Log::Info(std::string(kTag) + file.string() + (zeroLength ? " was an empty file" : " held no saved game") +
              "; a new saved game is set up in it");
  }
  auto store = std::make_unique<SqlitePrefStore>(file, db.release());
  if ((rc = store->Load(error)) != SQLITE_OK) {
    inspection = {IsDamageCode(rc) ? Verdict::Damaged : Verdict::Unavailable, error};
    return nullptr;
  }
  inspection.verdict = Verdict::Usable;
  return store;
}

// An SQLite URI for the file: the characters URIs give a meaning are escaped.
std::string FileUri(const fs::path& file, std::string_view parameters) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    } else {
      uri += char(c);
    }
  }
  uri += '?';
  uri += parameters;
  return uri;
}

// A sound file that cannot be written. First a normal read-only connection
// (it reads the write-ahead log too); when even that needs to write (the
// shared-memory index cannot be made in a read-only folder), the file is read
// as it stands.
std::unique_ptr<PrefStore> OpenReadOnly(const fs::path& file, const std::string& whyNotWritable) {
  std::string lastError;
  for (const char* parameters : {"mode=ro", "immutable=1"}) {
    sqlite3* raw = nullptr;
    const std::string uri = FileUri(file, parameters);
    int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
      lastError = Describe(raw, rc);
      sqlite3_close_v2(raw);
      continue;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    const Inspection inspection = Inspect(raw);
    if (inspection.verdict != Verdict::Usable) {
      lastError = inspection.reason;
      sqlite3_close_v2(raw);
      continue;
    }
    auto store = std::make_unique<SqlitePrefStore>(file, raw, /*readOnly=*/true);
    std::string error;
    if (store->Load(error) != SQLITE_OK) {
      lastError = error;
      continue;
    }
    std::error_code ec;
    const bool unreadLog = std::string_view(parameters) == "immutable=1" &&
                           fs::exists(WithSuffix(file, "-wal"), ec) && fs::file_size(WithSuffix(file, "-wal"), ec) > 0;
    Log::Warning(std::string(kTag) + file.string() + " cannot be written (" + whyNotWritable +
                 "); playing with the saved progress, but changes will not be kept" +
                 (unreadLog ? " (its unmerged -wal log could not be read)" : ""));
    return store;
  }
  return nullptr;
}

std::unique_ptr<PrefStore> CreateFresh(const fs::path& file, std::string& error) {
  // Left-over log files without their database would be replayed into the new one.
  std::error_code ec;
  fs::remove(WithSuffix(file, "-wal"), ec);
  fs::remove(WithSuffix(file, "-shm"), ec);

  Database db;
  int rc = db.Open(file, true);
  if (rc != SQLITE_OK) {
    error = Describe(db.get(), rc);
    return nullptr;
  }
  if (Configure(db.get(), error) != SQLITE_OK || CreateSchema(db.get(), error) != SQLITE_OK) return nullptr;
  auto store = std::make_unique<SqlitePrefStore>(file, db.release());
  if (store->Load(error) != SQLITE_OK) return nullptr;
  return store;
}

}  // namespace

std::unique_ptr<PrefStore> OpenSqlitePrefStore(const fs::path& file) {
  std::error_code ec;
  const fs::path dir = file.parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) return InMemoryFallback(file, "cannot create " + dir.string() + ": " + ec.message());
  }

  if (fs::exists(file, ec)) {
    const Companions companions = FindCompanions(file);
    Inspection inspection;
    if (auto store = OpenExisting(file, inspection)) return store;
    if (inspection.verdict == Verdict::Unavailable) {
      if (auto store = OpenReadOnly(file, inspection.reason)) return store;
      return InMemoryFallback(file, inspection.reason);
    }

    std::string moveError;
    const fs::path movedTo = MoveAside(file, companions, moveError);
    const std::string finding =
        (inspection.verdict == Verdict::Foreign ? "is a foreign database (" : "is damaged (") + inspection.reason + ")";
    if (movedTo.empty()) return InMemoryFallback(file, "it " + finding + " and cannot be moved aside: " + moveError);
    Log::Warning(std::string(kTag) + file.string() + " " + finding + "; moved aside to " + movedTo.string() +
                 "; starting with defaults");
  }

  std::string error;
  if (auto store = CreateFresh(file, error)) return store;
  return InMemoryFallback(file, error);
}

}  // namespace engine
