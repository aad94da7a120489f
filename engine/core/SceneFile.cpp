/*
 * Builds nodes and components in a Scene from JSON scene and prefab files. LoadRoot hands each
 * entry to BuildNode, which creates a plain node or instantiates a prefab, and ApplyNode then
 * writes the entry's keys and descends into children and components. Component fields are filled
 * by a JsonFieldReader that the component's Reflect method drives. Paths to other nodes are queued
 * while the tree grows and resolved after it is complete. Faults are thrown with their file, node
 * and field, and Run turns them into a SceneFileError and a false result.
 */
#include "engine/core/SceneFile.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneJson.h"

namespace engine {

using json = nlohmann::json;

namespace {
std::filesystem::path& ContentRootStorage() {
  static std::filesystem::path root = ".";
  return root;
}
}  // namespace

void SetContentRoot(const std::filesystem::path& root) { ContentRootStorage() = root; }
const std::filesystem::path& ContentRoot() { return ContentRootStorage(); }

// Empty parts are left out, so a fault in a component field reads like "level.json: node /A/B:
// field Door.speed: expected a number", while one without a place has just the file and the
// message.
std::string SceneFileError::ToString() const {
  std::string s = file;
  if (!nodePath.empty()) s += ": node " + nodePath;
  if (!field.empty()) s += ": field " + field;
  s += ": " + message;
  return s;
}

namespace {

// Where a piece of JSON came from: its file and, inside a prefab, the
// instance root its absolute paths count from.
struct Origin {
  std::string file;
  // Null for content read straight from a scene file, whose absolute paths count from the scene's
  // roots.
  Node* prefabRoot = nullptr;
};

// Not derived from std::exception, so Run catches it in a handler of its own and keeps the place
// it carries.
struct LoadFailure {
  SceneFileError error;
};

// Limits no real level comes near (the mission holds a few thousand nodes
// and about two hundred prefab instances, nested a handful deep), so that a
// broken or hostile file fails fast with a message instead of eating the
// machine or the stack.
constexpr std::uintmax_t kMaxFileBytes = 2u << 20;
constexpr int kMaxNodes = 100000;
constexpr int kMaxInstantiations = 10000;
constexpr int kMaxNodeDepth = 128;

// Reads a whole file within the size limit; false with the reason.
bool ReadWholeFile(const std::filesystem::path& path, std::string* text, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *why = std::filesystem::exists(path, ec) ? "is not a regular file" : "does not exist";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // The limit, 2u << 20, is 2097152 bytes; a file of exactly that size still passes. The
  // error_code overloads report trouble through ec instead of throwing.
  if (ec || size > kMaxFileBytes) {
    *why = ec ? "cannot be read" : "is " + std::to_string(size) + " bytes, more than the limit of " +
                                       std::to_string(kMaxFileBytes);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot be opened";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  *text = ss.str();
  // Checked again on what was really read, since the file may have grown after its size was taken.
  if (text->size() > kMaxFileBytes) {
    *why = "is larger than the limit of " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  return true;
}

// The state of one load: parsed prefabs, queued references and the counters behind the limits. Run
// makes a new one each time, so limits count per load and a prefab file is read again by the next
// load.
class Loader {
 public:
  explicit Loader(Scene& scene) : scene_(scene) {}

  // Takes the path from a live node; FailAt is for faults found before the node exists, where the
  // caller supplies the path as text.
  [[noreturn]] void Fail(const Origin& o, const Node* n, const std::string& field, const std::string& msg) {
    throw LoadFailure{{o.file, n ? n->Path() : std::string(), field, msg}};
  }

  [[noreturn]] void FailAt(const Origin& o, const std::string& nodePath, const std::string& field,
                           const std::string& msg) {
    throw LoadFailure{{o.file, nodePath, field, msg}};
  }

  // Returns a reference into cache_, which callers hold while nested prefabs add further entries;
  // std::map keeps such references valid, a vector or a hash map with open addressing would not.
  // The key is normalised, so "a/../b.json" and "b.json" share one entry. Parse runs before the
  // entry is created, so a parse failure leaves nothing in the cache.
  const json& ReadFile(const std::filesystem::path& path, const Origin& from, const std::string& at) {
    const std::string key = path.lexically_normal().string();
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    std::string text, why;
    if (!ReadWholeFile(path, &text, &why)) FailAt(from, at, "prefab", "cannot open prefab " + path.string() + ": it " + why);
    return cache_[key] = Parse(text, path.string());
  }

  json Parse(const std::string& text, const std::string& file) {
    json doc;
    SceneJsonError e;
    if (!ParseSceneJson(text, &doc, &e)) throw LoadFailure{{file, e.nodePath, e.field, e.message}};
    return doc;
  }

  // A prefab path from a file: inside the content folder only.
  std::filesystem::path PrefabFile(const std::string& relative, const Origin& o, const std::string& at) {
    std::string why;
    auto file = ResolveInsideContent(ContentRoot(), relative, &why);
    if (!file) FailAt(o, at, "prefab", "prefab path " + why);
    return *file;
  }

  // The path the node being built will have, for errors before it exists.
  static std::string PathOf(const Node* parent, const json& j) {
    const std::string base = parent ? parent->Path() : std::string();
    if (j.is_object() && j.contains("name") && j["name"].is_string()) return base + "/" + j["name"].get<std::string>();
    return base + "/(prefab instance)";
  }

  Node* NewNode(const std::string& name, Node* parent, const Origin& o) {
    if (++nodesCreated_ > kMaxNodes)
      Fail(o, parent, "", "more than " + std::to_string(kMaxNodes) + " nodes in one load");
    return scene_.CreateNode(name, parent);
  }

  // Counts how deep the node being built sits; recursion stays bounded.
  struct DepthGuard {
    Loader& L;
    DepthGuard(Loader& loader, const Origin& o, const Node* parent) : L(loader) {
      if (++L.nodeDepth_ > kMaxNodeDepth) {
        // Undone by hand because Fail throws from the constructor, and the destructor of an object
        // that was never fully constructed does not run.
        --L.nodeDepth_;
        L.Fail(o, parent, "children", "nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
      }
    }
    ~DepthGuard() { --L.nodeDepth_; }
  };

  void LoadRoot(const json& doc, const Origin& o) {
    if (!doc.is_object() || !doc.contains("nodes") || !doc["nodes"].is_array())
      FailAt(o, "/", "nodes", "expected an object with a \"nodes\" array");
    for (auto& [k, v] : doc.items())
      if (k != "nodes") FailAt(o, "/", k, "unknown top-level key");
    for (const json& n : doc["nodes"]) BuildNode(n, nullptr, o);
  }

  // A "prefab" key decides between the two ways to make a node. For an instance, the prefab's
  // content is built first and the entry's own keys are laid over it, so a position given here
  // replaces the one in the prefab file.
  Node* BuildNode(const json& j, Node* parent, const Origin& o) {
    if (!j.is_object()) FailAt(o, parent ? parent->Path() : "/", parent ? "children" : "nodes", "a node must be an object");
    DepthGuard depth(*this, o, parent);
    Node* n = nullptr;
    if (j.contains("prefab")) {
      const std::string at = PathOf(parent, j);
      if (!j["prefab"].is_string()) FailAt(o, at, "prefab", "expected a file name");
      n = Instantiate(PrefabFile(j["prefab"].get<std::string>(), o, at), parent, o, at);
      ApplyNode(j, n, o, /*isPrefabInstance=*/true);
    } else {
      if (!j.contains("name") || !j["name"].is_string()) FailAt(o, parent ? parent->Path() : "/", "name", "every node needs a name");
      n = NewNode(j["name"].get<std::string>(), parent, o);
      ApplyNode(j, n, o, false);
    }
    return n;
  }

  Node* Instantiate(const std::filesystem::path& file, Node* parent, const Origin& from, const std::string& at) {
    if (++instantiations_ > kMaxInstantiations)
      FailAt(from, at, "prefab", "more than " + std::to_string(kMaxInstantiations) + " prefab instances in one load");
    const json& doc = ReadFile(file, from, at);
    Origin po{file.string(), nullptr};
    if (!doc.is_object() || !doc.contains("nodes") || !doc["nodes"].is_array() || doc["nodes"].size() != 1)
      FailAt(po, "/", "nodes", "a prefab file holds exactly one node in \"nodes\"");
    // Sixteen levels pass and the seventeenth fails, which stops a prefab that includes itself.
    // depth_ is not wound back when something throws, because the throw ends the load and the
    // Loader with it.
    if (++depth_ > 16) Fail(po, parent, "prefab", "prefabs nest too deeply (a prefab includes itself?)");
    const json& rootJson = doc["nodes"][0];
    if (!rootJson.is_object()) FailAt(po, "/", "nodes", "a node must be an object");
    // The prefab's root is itself an instance of another prefab: BuildNode instantiates the inner
    // file and lays this file's keys over it.
    if (rootJson.contains("prefab")) {
      Node* n = BuildNode(rootJson, parent, po);
      --depth_;
      return n;
    }
    if (!rootJson.contains("name") || !rootJson["name"].is_string()) FailAt(po, "/", "name", "every node needs a name");
    Node* root = NewNode(rootJson["name"].get<std::string>(), parent, po);
    // Set before ApplyNode, because the field readers copy the Origin and their absolute paths
    // must count from this root.
    po.prefabRoot = root;
    ApplyNode(rootJson, root, po, false);
    --depth_;
    return root;
  }

  // A number that fits a float (a double may hold far more).
  float Float(const json& v, const Origin& o, const Node* n, const std::string& field) {
    if (!v.is_number()) Fail(o, n, field, "expected a number");
    const double d = v.get<double>();
    // 1e300 is a finite double but lies beyond FLT_MAX, and converting such a value to float is
    // undefined behaviour, so the range is tested before the cast.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) Fail(o, n, field, "number " + v.dump() + " is out of range");
    return static_cast<float>(d);
  }

  // A whole number within [lo, hi], never wrapped into it.
  long long Int(const json& v, long long lo, long long hi, const Origin& o, const Node* n, const std::string& field) {
    const auto range = [&] { return std::to_string(lo) + ".." + std::to_string(hi); };
    if (!v.is_number_integer()) Fail(o, n, field, "expected an integer " + range());
    // The parser may hold a number as signed or unsigned, and each is compared in its own type.
    // 18446744073709551615 is thus refused as too large instead of wrapping to -1. The unsigned
    // branch casts hi, so hi must not be negative; the lower bound needs a test there just when lo
    // is above zero.
    const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                             : v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
    if (!fits || (v.is_number_unsigned() && lo > 0 && v.get<std::uint64_t>() < static_cast<std::uint64_t>(lo)))
      Fail(o, n, field, "expected " + range() + ", got " + v.dump());
    return v.is_number_unsigned() ? static_cast<long long>(v.get<std::uint64_t>()) : v.get<std::int64_t>();
  }

  static Vec3 ReadVec3(Loader& L, const json& v, const Origin& o, const Node* n, const char* field) {
    if (v.is_number()) return Vec3(L.Float(v, o, n, field));
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      L.Fail(o, n, field, "expected [x, y, z]");
    return Vec3(L.Float(v[0], o, n, field), L.Float(v[1], o, n, field), L.Float(v[2], o, n, field));
  }

  void ApplyNode(const json& j, Node* n, const Origin& o, bool isPrefabInstance) {
    // nlohmann::json iterates an object by sorted key, not in file order. Children are therefore
    // built before components are applied, and "overrides" comes after both, so an override can
    // name a child added by the same entry.
    for (auto& [key, v] : j.items()) {
      if (key == "name") {
        if (!v.is_string()) Fail(o, n, key, "expected a string");
        n->SetName(v.get<std::string>());
      } else if (key == "prefab") {
      } else if (key == "tag") {
        if (!v.is_string()) Fail(o, n, key, "expected a string");
        n->tag = v.get<std::string>();
      } else if (key == "layer") {
        n->layer = static_cast<int>(Int(v, 0, 31, o, n, key));
      } else if (key == "active") {
        if (!v.is_boolean()) Fail(o, n, key, "expected true or false");
        n->SetActive(v.get<bool>());
      } else if (key == "position") {
        n->SetLocalPosition(ReadVec3(*this, v, o, n, "position"));
      } else if (key == "rotation") {
        n->SetLocalEulerAngles(ReadVec3(*this, v, o, n, "rotation"));
      } else if (key == "scale") {
        n->SetLocalScale(ReadVec3(*this, v, o, n, "scale"));
      } else if (key == "components") {
        if (!v.is_array()) Fail(o, n, key, "expected an array");
        for (const json& c : v) ApplyComponent(c, n, o, isPrefabInstance);
      } else if (key == "children") {
        if (!v.is_array()) Fail(o, n, key, "expected an array");
        for (const json& c : v) BuildNode(c, n, o);
      } else if (key == "overrides" && isPrefabInstance) {
        if (!v.is_object()) Fail(o, n, key, "expected an object of path: node fields");
        // Paths count from the instance and are looked up at once, since its nodes already exist.
        // With "Door/Handle" set to an object holding "active": false, just that flag of the
        // Handle node changes and its other values stay as the prefab left them.
        for (auto& [path, ov] : v.items()) {
          Node* target = n->Find(path);
          if (!target) Fail(o, n, "overrides", "path \"" + path + "\" names no node in the prefab");
          if (ov.contains("prefab") || ov.contains("overrides"))
            Fail(o, target, "overrides", "an override cannot instantiate a prefab");
          ApplyNode(ov, target, o, true);
        }
      } else {
        Fail(o, n, key, "unknown node key");
      }
    }
  }

  void ApplyComponent(const json& c, Node* n, const Origin& o, bool mergeWithExisting) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      Fail(o, n, "components", "each component needs a \"type\"");
    const std::string type = c["type"].get<std::string>();
    // On a prefab instance or an override, an entry changes the existing component of its type,
    // and fields it does not mention keep their values; a new one is made if there is none. On a
    // plain node each entry adds a component, so the same type can appear twice.
    Component* comp = mergeWithExisting ? n->GetComponentByTypeName(type) : nullptr;
    if (!comp) {
      auto made = ComponentRegistry::Create(type);
      if (!made) Fail(o, n, type.empty() ? "components" : type, "unknown component type \"" + type + "\"");
      comp = n->AddComponent(std::move(made));
    }
    ApplyFields(*comp, c, n, o, type);
  }

  void ApplyFields(Component& comp, const json& obj, Node* n, const Origin& o, const std::string& type);

  // Runs once the whole tree exists, so references may point forward.
  void ResolveDeferred() {
    for (auto& f : deferred_) f();
    deferred_.clear();
  }

  // An absolute path in a prefab counts from the instance root, whose own name is not part of it:
  // for an instance at /Level/Door, "/Hinge" finds /Level/Door/Hinge and "/" the instance itself.
  // In a scene file the first segment names a root node. Other paths start at the node that holds
  // the field.
  Node* ResolvePath(const std::string& path, Node* holder, const Origin& o) {
    if (!path.empty() && path[0] == '/') {
      if (o.prefabRoot) {
        std::string rest = path.substr(1);
        return rest.empty() ? o.prefabRoot : o.prefabRoot->Find(rest);
      }
      return scene_.Find(path);
    }
    return holder->Find(path);
  }

  Scene& scene_;
  std::map<std::string, json> cache_;
  std::vector<std::function<void()>> deferred_;
  // Counts prefabs inside prefabs, while nodeDepth_ counts nested nodes across file boundaries.
  // The two counters after them are totals that never go down during a load.
  int depth_ = 0;
  int nodeDepth_ = 0;
  int nodesCreated_ = 0;
  int instantiations_ = 0;
};

Color ReadColor(Loader& L, const json& v, const Origin& o, const Node* n, const std::string& field) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() >= 7 && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
      // Each pair of digits becomes 0..1: "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and
      // 0, with alpha 1 because no fourth pair is present.
      auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
      try {
        return Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
      } catch (...) {
      }
    }
    L.Fail(o, n, field, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    for (auto& e : v)
      if (!e.is_number()) L.Fail(o, n, field, "expected colour components as numbers");
    // Array components are passed on as written, without the division by 255 used for hex text, so
    // full red is [1, 0, 0].
    return Color{L.Float(v[0], o, n, field), L.Float(v[1], o, n, field), L.Float(v[2], o, n, field),
                 v.size() == 4 ? L.Float(v[3], o, n, field) : 1.0f};
  }
  L.Fail(o, n, field, "expected a colour");
}

// The JSON type picks the argument type: 3 becomes an int, 3.0 a float and null an empty argument.
// Integers are tested first because is_number() is true for them too.
MessageArg ReadArg(Loader& L, const json& v, const Origin& o, const Node* n, const std::string& field) {
  if (v.is_null()) return {};
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return static_cast<int>(L.Int(v, INT_MIN, INT_MAX, o, n, field + ".arg"));
  if (v.is_number()) return L.Float(v, o, n, field + ".arg");
  if (v.is_string()) return v.get<std::string>();
  if (v.is_array() && v.size() == 3) {
    for (size_t i = 0; i < 3; ++i)
      if (!v[i].is_number()) L.Fail(o, n, field + ".arg[" + std::to_string(i) + "]", "expected a number");
    return Vec3(L.Float(v[0], o, n, field + ".arg"), L.Float(v[1], o, n, field + ".arg"),
                L.Float(v[2], o, n, field + ".arg"));
  }
  L.Fail(o, n, field + ".arg", "unsupported event argument (null, true/false, a number, a string or [x, y, z])");
}

// Reads one JSON object into the fields of a component or struct. The owner's reflection calls
// Visit once per field; a key that is absent leaves the field at its current value, which is what
// lets overrides be partial. Visited names go into seen_, and CheckAllKnown, called after the
// visit, rejects keys that no field claimed, so misspelt names do not pass unnoticed.
class JsonFieldReader : public FieldVisitor {
 public:
  JsonFieldReader(Loader& L, const json& obj, Node* holder, const Origin& o, std::string prefix)
      : L_(L), obj_(obj), holder_(holder), o_(o), prefix_(std::move(prefix)) {}

  void Visit(const char* name, FieldRef field) override {
    if (!obj_.is_object()) return;
    // In a component's object "type" names the component, never a field.
    if (componentLevel && std::string_view(name) == "type") return;
    auto it = obj_.find(name);
    if (it == obj_.end()) return;
    seen_.insert(name);
    // The prefix grows with the nesting, so errors name the full place, such as
    // "Door.items[2].speed".
    Read(*it, prefix_ + "." + name, field);
  }

  void CheckAllKnown(const char* skip = nullptr) {
    for (auto& [k, v] : obj_.items()) {
      if (skip && k == skip) continue;
      if (!seen_.count(k)) L_.Fail(o_, holder_, prefix_ + "." + k, "unknown field");
    }
  }

  // std::visit selects the ReadInto overload for the type held in the FieldRef, so a new kind of
  // field needs an overload here.
  void Read(const json& v, const std::string& field, FieldRef ref) {
    std::visit([&](auto&& r) { ReadInto(v, field, r); }, ref);
  }

 private:
  void Expect(bool ok, const std::string& field, const char* what) {
    if (!ok) L_.Fail(o_, holder_, field, std::string("expected ") + what);
  }
  void ReadInto(const json& v, const std::string& f, bool* p) {
    Expect(v.is_boolean(), f, "true or false");
    *p = v.get<bool>();
  }
  void ReadInto(const json& v, const std::string& f, int* p) {
    *p = static_cast<int>(L_.Int(v, INT_MIN, INT_MAX, o_, holder_, f));
  }
  void ReadInto(const json& v, const std::string& f, float* p) {
    *p = L_.Float(v, o_, holder_, f);
  }
  void ReadInto(const json& v, const std::string& f, std::string* p) {
    Expect(v.is_string(), f, "a string");
    *p = v.get<std::string>();
  }
  template <int N>
  void ReadVec(const json& v, const std::string& f, float* out) {
    // The length must match N exactly. Callers pass the address of x, so the vector types must
    // keep their floats consecutive and in order from there.
    Expect(v.is_array() && v.size() == N, f, N == 2 ? "[x, y]" : N == 3 ? "[x, y, z]" : "[x, y, z, w]");
    for (int i = 0; i < N; ++i) {
      Expect(v[i].is_number(), f, "numbers");
      out[i] = L_.Float(v[i], o_, holder_, f);
    }
  }
  void ReadInto(const json& v, const std::string& f, Vec2* p) { ReadVec<2>(v, f, &p->x); }
  void ReadInto(const json& v, const std::string& f, Vec3* p) { ReadVec<3>(v, f, &p->x); }
  void ReadInto(const json& v, const std::string& f, Vec4* p) { ReadVec<4>(v, f, &p->x); }
  // Rotations are written as three Euler angles in degrees, not as four quaternion components.
  void ReadInto(const json& v, const std::string& f, Quat* p) {
    Vec3 e;
    ReadVec<3>(v, f, &e.x);
    *p = EulerDegrees(e);
  }
  void ReadInto(const json& v, const std::string& f, Color* p) { *p = ReadColor(L_, v, o_, holder_, f); }
  void ReadInto(const json& v, const std::string& f, LayerMask* p) {
    // An integer is taken as the raw bit mask, a list as layer numbers: 9 and [0, 3] give the same
    // mask, since 1 | 8 = 9. An empty list selects no layer.
    if (v.is_number_integer()) {
      p->bits = static_cast<uint32_t>(L_.Int(v, 0, UINT32_MAX, o_, holder_, f));
      return;
    }
    Expect(v.is_array(), f, "a list of layer numbers");
    p->bits = 0;
    for (auto& e : v) {
      p->bits |= 1u << L_.Int(e, 0, 31, o_, holder_, f);
    }
  }
  void ReadInto(const json& v, const std::string& f, Ref<Node>* p) {
    if (v.is_null()) {
      p->Reset();
      return;
    }
    Expect(v.is_string(), f, "a node path");
    // The field's address is kept until ResolveDeferred runs, so the object that holds it must not
    // move or go away before then.
    ResolveLater(v.get<std::string>(), f, [p](Node* target) { p->Reset(target); });
  }
  void ReadInto(const json& v, const std::string& f, ComponentSlot slot) {
    if (v.is_null()) {
      slot.assign(slot.ref, nullptr);
      return;
    }
    Expect(v.is_string(), f, "a node path");
    Loader& L = L_;
    Node* holder = holder_;
    Origin o = o_;
    ResolveLater(v.get<std::string>(), f, [&L, slot, holder, o, f](Node* target) {
      // The first component that assign accepts wins, in the order of the node's component list.
      for (auto& c : target->components())
        if (slot.assign(slot.ref, c.get())) return;
      L.Fail(o, holder, f, "node " + target->Path() + " has no " + slot.typeName);
    });
  }
  void ReadInto(const json& v, const std::string& f, EnumSlot slot) {
    if (v.is_number_integer()) {
      *slot.value = static_cast<int>(L_.Int(v, 0, static_cast<long long>(slot.names->size()) - 1, o_, holder_, f));
      return;
    }
    Expect(v.is_string(), f, "a name");
    const std::string s = v.get<std::string>();
    for (size_t i = 0; i < slot.names->size(); ++i)
      if (s == (*slot.names)[i]) {
        *slot.value = int(i);
        return;
      }
    std::string known;
    for (auto* n : *slot.names) known += std::string(known.empty() ? "" : ", ") + n;
    L_.Fail(o_, holder_, f, "unknown value \"" + s + "\" (known: " + known + ")");
  }
  void ReadInto(const json& v, const std::string& f, ArraySlot slot) {
    Expect(v.is_array(), f, "an array");
    // Sized in full before the first element is read: elements may hand out addresses for queued
    // references, and growing the array one by one could move them.
    slot.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      JsonElementReader er(*this, v[i], f + "[" + std::to_string(i) + "]");
      slot.visitElement(i, er);
    }
  }
  void ReadInto(const json& v, const std::string& f, StructSlot slot) {
    Expect(v.is_object(), f, "an object");
    // The inner reader leaves componentLevel false, so a struct may have a field called "type",
    // and its own CheckAllKnown catches stray keys at this level.
    JsonFieldReader inner(L_, v, holder_, o_, f);
    slot.visit(inner);
    inner.CheckAllKnown();
  }
  void ReadInto(const json& v, const std::string& f, EventList* list) {
    Expect(v.is_array(), f, "an array of {target, method}");
    // The JSON list replaces what the event held, so an override does not add to the prefab's
    // entries.
    list->Clear();
    for (size_t i = 0; i < v.size(); ++i) {
      const json& e = v[i];
      const std::string ef = f + "[" + std::to_string(i) + "]";
      Expect(e.is_object() && e.contains("target") && e.contains("method") && e["method"].is_string(), ef,
             "{\"target\": path, \"method\": name}");
      for (auto& [k, unused] : e.items())
        if (k != "target" && k != "method" && k != "component" && k != "arg")
          L_.Fail(o_, holder_, ef + "." + k, "unknown field");
      EventEntry entry;
      entry.method = e["method"].get<std::string>();
      if (e.contains("component")) {
        Expect(e["component"].is_string(), ef, "a component type name");
        entry.component = e["component"].get<std::string>();
      }
      if (e.contains("arg")) {
        // The string "@sender" is reserved: it sets argIsSender and so cannot be passed as an
        // ordinary text argument.
        if (e["arg"].is_string() && e["arg"].get<std::string>() == "@sender")
          entry.argIsSender = true;
        else
          entry.arg = ReadArg(L_, e["arg"], o_, holder_, ef);
      }
      list->Add(std::move(entry));
    }
    // Targets resolve once the tree exists; entries are stable by index.
    for (size_t i = 0; i < v.size(); ++i) {
      Expect(v[i]["target"].is_string(), f + "[" + std::to_string(i) + "].target", "a node path");
      Loader& L = L_;
      Node* holder = holder_;
      Origin o = o_;
      std::string ef = f + "[" + std::to_string(i) + "].target";
      std::string component = list->entries()[i].component;
      // Captures the list and an index, not the address of an entry. The component name is checked
      // here, once the target is known, so a wrong one fails the load instead of the later call.
      ResolveLater(v[i]["target"].get<std::string>(), ef, [&L, list, i, holder, o, ef, component](Node* target) {
        if (!component.empty() && !target->GetComponentByTypeName(component))
          L.Fail(o, holder, ef, "node " + target->Path() + " has no " + component);
        list->entries()[i].target.Reset(target);
      });
    }
  }

  // References resolve once the whole tree exists, so they may point forward.
  void ResolveLater(std::string path, std::string field, std::function<void(Node*)> assign) {
    Loader& L = L_;
    Node* holder = holder_;
    Origin o = o_;
    // The closure outlives this reader, which is gone when the component has been read, so it
    // holds copies of the holder and Origin and must not capture this. The Loader reference is
    // good because Run resolves the queue before its Loader goes away.
    L_.deferred_.push_back([&L, path = std::move(path), field = std::move(field), holder, o, assign = std::move(assign)] {
      Node* target = L.ResolvePath(path, holder, o);
      if (!target) L.Fail(o, holder, field, "path \"" + path + "\" names no node");
      assign(target);
    });
  }

  // Array elements arrive through Field("0", element): read that one value.
  class JsonElementReader : public FieldVisitor {
   public:
    JsonElementReader(JsonFieldReader& owner, const json& v, std::string field)
        : owner_(owner), v_(v), field_(std::move(field)) {}
    void Visit(const char*, FieldRef ref) override { owner_.Read(v_, field_, ref); }

   private:
    JsonFieldReader& owner_;
    const json& v_;
    std::string field_;
  };

  Loader& L_;
  const json& obj_;
  Node* holder_;
  Origin o_;
  std::string prefix_;
  std::set<std::string> seen_;

 public:
  bool componentLevel = false;
};

// "enabled" is a property of every component and not left to Reflect, so it is read by hand into a
// local. SetEnabled comes last and just on a change, when the other fields already have their
// values. The "type" key is skipped in the check because ApplyComponent has used it.
void Loader::ApplyFields(Component& comp, const json& obj, Node* n, const Origin& o, const std::string& type) {
  JsonFieldReader reader(*this, obj, n, o, type);
  reader.componentLevel = true;
  bool enabled = comp.enabled();
  reader.Visit("enabled", &enabled);
  comp.Reflect(reader);
  reader.CheckAllKnown("type");
  if (enabled != comp.enabled()) comp.SetEnabled(enabled);
}

// The frame shared by loading and instantiating: runs body, then the queued references, and
// reports either kind of exception through error, which may be null. References are resolved
// inside the try, so a path that names no node fails the load like any other fault.
bool Run(Scene& scene, const std::string& file, SceneFileError* error, const std::function<void(Loader&)>& body) {
  Loader L(scene);
  try {
    body(L);
    L.ResolveDeferred();
    return true;
  } catch (const LoadFailure& f) {
    if (error) *error = f.error;
    return false;
  } catch (const std::exception& e) {
    // Every known fault is a LoadFailure with its place; this is the net
    // under them, and still says which file.
    if (error) *error = {file, "", "", e.what()};
    return false;
  }
}

}  // namespace

// fileName is not opened here; it labels error messages.
bool LoadSceneText(const std::string& text, const std::filesystem::path& fileName, Scene& scene,
                   SceneFileError* error) {
  return Run(scene, fileName.string(), error, [&](Loader& L) {
    Origin o{fileName.string(), nullptr};
    L.LoadRoot(L.Parse(text, o.file), o);
  });
}

bool LoadSceneFile(const std::filesystem::path& file, Scene& scene, SceneFileError* error) {
  std::string text, why;
  if (!ReadWholeFile(file, &text, &why)) {
    if (error) *error = {file.string(), "", "", "the file " + why};
    return false;
  }
  return LoadSceneText(text, file, scene, error);
}

// In a running scene callbacks are suspended first, or components would wake while their fields
// and references are still unset. ResumeCallbacks then wakes the finished tree, so Awake and
// OnEnable have run on its active nodes by the time this returns. In a scene that has not begun,
// the new nodes wait for Begin.
Node* InstantiatePrefab(const std::filesystem::path& file, Scene& scene, Node* parent, SceneFileError* error) {
  Node* made = nullptr;
  const bool wasRunning = scene.begun();
  if (wasRunning) scene.SuspendCallbacks();
  const bool ok = Run(scene, file.string(), error, [&](Loader& L) {
    made = L.Instantiate(file, parent, Origin{file.string()}, parent ? parent->Path() : std::string());
  });
  if (!ok && made) made->Destroy();
  // Done on failure too, with null, since otherwise the running scene would be left with its
  // callbacks suspended.
  if (wasRunning) scene.ResumeCallbacks(ok ? made : nullptr);
  return ok ? made : nullptr;
}

}  // namespace engine
