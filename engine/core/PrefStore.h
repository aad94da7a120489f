#pragma once
// The preference store: the game's saved state as keys holding an int, a float
// or a string. Every read names the default returned when the key is absent or
// holds another kind of value; a write replaces both value and kind and takes
// effect at once for later reads. Reads are served from memory, so reading a
// key every frame costs a map lookup. Used from the main loop only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One key's new value, for writes that must land together.
struct PrefWrite {
  using Value = std::variant<int, float, std::string>;
  std::string key;
  Value value;
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  virtual int GetInt(std::string_view key, int defaultValue) = 0;
  virtual float GetFloat(std::string_view key, float defaultValue) = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;

  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  // Writes every value or none of them: a run that stops at any point of
  // the call (a crash, a power cut) later reads either all the new values or
  // all the old ones. Used where two keys only make sense together, such as
  // the cash paid and the weapon bought with it.
  virtual void SetMany(const std::vector<PrefWrite>& writes) = 0;

  // True when the key holds a value of any kind.
  virtual bool HasKey(std::string_view key) = 0;

  // Every key with its value, in key order (byte order of the names).
  virtual std::vector<PrefWrite> Entries() = 0;
};

// The file name of the store inside the data directory.
inline constexpr std::string_view kPrefsFileName = "prefs.db";

// Lives for the run only: tests, and the fallback when no file can be used.
std::unique_ptr<PrefStore> MakeMemoryPrefStore();

// The persistent store in `file` (normally DefaultDataDir() / kPrefsFileName).
// Each write is on disk when the call returns. Never fails: a damaged or
// foreign file is moved aside as "<file>.damaged-<time>" and a fresh store
// started; when no file can be used at all the store runs in memory. Either
// case is logged with the file's path.
std::unique_ptr<PrefStore> OpenSqlitePrefStore(const std::filesystem::path& file);

}  // namespace engine
