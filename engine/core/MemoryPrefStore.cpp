/*
 * Keeps preferences in a map in memory, so they last as long as the object. The setters all go
 * through Set, which replaces or inserts a typed value, and the getters fall back to the caller's
 * default when the key is absent or holds another type.
 */
#include <map>
#include <variant>

#include "engine/core/PrefStore.h"

namespace engine {

namespace {

class MemoryPrefStore final : public PrefStore {
 public:
  int GetInt(std::string_view key, int defaultValue) override { return Get<int>(key, defaultValue); }
  float GetFloat(std::string_view key, float defaultValue) override { return Get<float>(key, defaultValue); }
  std::string GetString(std::string_view key, std::string_view defaultValue) override {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* s = std::get_if<std::string>(&it->second);
    return s ? *s : std::string(defaultValue);
  }

  void SetInt(std::string_view key, int value) override { Set(key, Value(value)); }
  void SetFloat(std::string_view key, float value) override { Set(key, Value(value)); }
  void SetString(std::string_view key, std::string_view value) override {
    // The string type is named outright because a string_view does not convert to std::string
    // implicitly.
    Set(key, Value(std::in_place_type<std::string>, value));
  }

  void SetMany(const std::vector<PrefWrite>& writes) override {
    // Applied in order, so the last write to a repeated key stands.
    for (const PrefWrite& w : writes) Set(w.key, std::visit([](const auto& v) { return Value(v); }, w.value));
  }

  bool HasKey(std::string_view key) override { return values_.find(key) != values_.end(); }

  // Comes out sorted by key, as the map is.
  std::vector<PrefWrite> Entries() override {
    std::vector<PrefWrite> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_)
      out.push_back(PrefWrite{key, value});
    return out;
  }

 private:
  using Value = std::variant<int, float, std::string>;

  // No conversion between types: after SetInt("a", 3), GetFloat("a", 1) returns 1.
  template <typename T>
  T Get(std::string_view key, T defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
  }

  // Overwriting may change the stored type. The key is copied into a string only when it is new.
  void Set(std::string_view key, Value value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
      it->second = std::move(value);
    } else {
      values_.emplace(std::string(key), std::move(value));
    }
  }

  // std::less<> lets a string_view key look up without building a string.
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace

std::unique_ptr<PrefStore> MakeMemoryPrefStore() { return std::make_unique<MemoryPrefStore>(); }

}  // namespace engine
