/*
 * Turns the game's own scene and prefab files into damaged test inputs. The constructor loads each
 * file twice over, as parsed JSON and as raw text. Make seeds a generator, draws a file by weight,
 * then either has Mutate edit a copy of the parsed document or damages the raw text directly. Both
 * loaded forms stay unchanged, so cases don't depend on one another or on the order they are made
 * in.
 */
#include "tools/fuzz/ContentMutator.h"

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"

namespace fuzz {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

int Pick(engine::Random& r, size_t n) { return n == 0 ? 0 : r.Range(0, int(n)); }

// The result points into v, which must not be empty. When v is a temporary, the element has to be
// copied within the same expression, as the callers below do.
template <class T>
const T& PickOf(engine::Random& r, const std::vector<T>& v) {
  return v[size_t(Pick(r, v.size()))];
}

// Every value in the document, as pointers into it.
void Collect(json& v, std::vector<json*>& out) {
  // A container goes in ahead of its children, and the root is included, so a type swap can
  // replace the whole document. Changing a container can leave pointers to anything beneath it
  // dangling.
  out.push_back(&v);
  if (v.is_object())
    for (auto& [k, child] : v.items()) Collect(child, out);
  if (v.is_array())
    for (auto& child : v) Collect(child, out);
}

// Node objects: those in "nodes" and "children" arrays.
void CollectNodes(json& v, std::vector<json*>& out) {
  if (v.is_object()) {
    // The contains test comes first because operator[] on a mutable object would insert a missing
    // key as null. Other keys aren't followed, and the root itself isn't listed.
    for (const char* key : {"nodes", "children"})
      if (v.contains(key) && v[key].is_array())
        for (auto& n : v[key]) {
          if (n.is_object()) out.push_back(&n);
          CollectNodes(n, out);
        }
  }
}

// Kept as text because a json value can't carry them: NaN and Infinity aren't JSON, and a double
// can't hold 1e309. Mutate splices them in after dumping.
const std::vector<std::string>& RawNumbers() {
  static const std::vector<std::string> numbers = {
      "1e309",         "-1e309",  "1e400",      "NaN",        "Infinity",  "-Infinity",
      "4294967296",    "4294967336", "4294967297", "-2147483649", "2147483648", "9223372036854775807",
      "18446744073709551615", "99999999999999999999999", "1e20", "1e12", "-1e38", "3.5e38", "1e-320", "-0"};
  return numbers;
}

const std::vector<std::string>& HostilePaths() {
  static const std::vector<std::string> paths = {
      "/etc/hostname", "/", "../../../../etc/passwd", "prefabs/../../x.json", "prefabs/", "", ".",
      "prefabs/Soldier.json/..", "/proc/self/mem", "prefabs/NoSuch.json", "scenes/mission.json",
      "prefabs\\..\\..\\x", "#", "/#999999", "../..", "/#-1", "\u00ff\u00fe", std::string(5000, 'a')};
  return paths;
}

json RandomValue(engine::Random& r, int depth = 0) {
  // Arrays and objects are drawn only at depths 0 to 2, so recursion ends at depth 3 with a plain
  // value.
  switch (Pick(r, depth > 2 ? 5 : 7)) {
    case 0: return nullptr;
    case 1: return Pick(r, 2) == 0;
    case 2: return r.Range(-1000, 1000);
    case 3: return r.Range(-1e6f, 1e6f);
    case 4: return PickOf(r, HostilePaths());
    case 5: {
      json a = json::array();
      for (int i = 0, n = Pick(r, 5); i < n; ++i) a.push_back(RandomValue(r, depth + 1));
      return a;
    }
    default: {
      json o = json::object();
      for (int i = 0, n = Pick(r, 4); i < n; ++i) o[std::string(1, char('a' + Pick(r, 26)))] = RandomValue(r, depth + 1);
      return o;
    }
  }
}

}  // namespace

ContentMutator::ContentMutator(const fs::path& content) {
  const std::pair<const char*, int> files[] = {{"prefabs/Soldier.json", 25},
                                               {"prefabs/Player.json", 20},
                                               {"prefabs/MissionMap.json", 15},
                                               {"scenes/menu.json", 15},
                                               {"scenes/mission.json", 25}};
  for (auto& [file, weight] : files) {
    std::ifstream in(content / file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that can't be opened leaves an empty string, which json::parse rejects by throwing,
    // so construction fails rather than going on with a target missing.
    Target t{file, json::parse(ss.str()), ss.str(), weight};
    targets_.push_back(std::move(t));
  }
  componentTypes_ = engine::ComponentRegistry::Names();
}

std::string ContentMutator::Mutate(const Target& t, engine::Random& r, std::string* what) const {
  json doc = t.doc;
  std::vector<std::string> raws;  // tokens that are not valid JSON values
  // Stores the token and returns a placeholder string, "@@RAW0@@" for the first, to stand in the
  // document until it has been dumped.
  auto raw = [&](const std::string& token) {
    raws.push_back(token);
    return json("@@RAW" + std::to_string(raws.size() - 1) + "@@");
  };
  const int count = 1 + Pick(r, 3);
  for (int m = 0; m < count; ++m) {
    // Collected afresh each round, since the round before may have moved or freed what the old
    // pointers led to. A round that finds nothing to change is skipped, so a case may carry fewer
    // changes than count, even none.
    std::vector<json*> values;
    Collect(doc, values);
    std::vector<json*> nodes;
    CollectNodes(doc, nodes);
    const int op = Pick(r, 9);
    if (op == 0) {  // a value of another type
      *PickOf(r, values) = RandomValue(r);
      *what += "type swap; ";
    } else if (op == 1) {  // a number out of range or not finite
      std::vector<json*> numbers;
      for (json* v : values)
        if (v->is_number()) numbers.push_back(v);
      if (numbers.empty()) continue;
      *PickOf(r, numbers) = raw(PickOf(r, RawNumbers()));
      *what += "hostile number; ";
    } else if (op == 2 && !nodes.empty()) {  // nesting without end
      json* n = PickOf(r, nodes);
      const int depth = PickOf(r, std::vector<int>{40, 130, 300, 3000});
      // As text: a document this deep would overflow the dumper's own stack.
      std::string chain;
      for (int i = 0; i < depth; ++i) chain += R"({ "name": "deep", "children": [ )";
      chain += R"({ "name": "deep" })";
      for (int i = 0; i < depth; ++i) chain += " ] }";
      (*n)["children"] = json::array({raw(chain)});
      *what += "deep nesting " + std::to_string(depth) + "; ";
    } else if (op == 3 && !nodes.empty()) {  // an unknown component or field
      json* n = PickOf(r, nodes);
      // Type and field are drawn separately, so a registered component may get an unknown field,
      // or a random value for "enabled".
      json c = {{"type", Pick(r, 2) ? std::string("NoSuchComponent") : PickOf(r, componentTypes_)}};
      c[Pick(r, 2) ? "noSuchField" : "enabled"] = RandomValue(r);
      // An earlier type swap may have left something else there.
      if (!(*n)["components"].is_array()) (*n)["components"] = json::array();
      (*n)["components"].push_back(c);
      *what += "component " + c["type"].get<std::string>() + "; ";
    } else if (op == 4 && !nodes.empty()) {  // a path out of the content folder
      json* n = PickOf(r, nodes);
      if (Pick(r, 2)) {
        (*n)["prefab"] = PickOf(r, HostilePaths());
      } else {
        std::vector<json*> strings;
        for (json* v : values)
          if (v->is_string()) strings.push_back(v);
        if (strings.empty()) continue;
        *PickOf(r, strings) = PickOf(r, HostilePaths());
      }
      *what += "hostile path; ";
    } else if (op == 5 && !nodes.empty()) {  // a subtree copied many times
      json* n = PickOf(r, nodes);
      // Copied before "children" is touched, so each added child is the node as it was and the
      // copies don't contain one another.
      const json copy = *n;
      json& kids = (*n)["children"];
      if (!kids.is_array()) kids = json::array();
      for (int i = 0, k = PickOf(r, std::vector<int>{10, 200, 1000}); i < k; ++i) kids.push_back(copy);
      *what += "duplicated subtree; ";
    } else if (op == 6 && !nodes.empty()) {  // a transform far away or scaled absurdly
      json* n = PickOf(r, nodes);
      const char* key = Pick(r, 2) ? "scale" : "position";
      const float big = PickOf(r, std::vector<float>{2147483648.0f, 1e12f, 1e20f, 1e5f, 1e8f, 0.0f, -1e30f});
      (*n)[key] = json::array({big, Pick(r, 2) ? big : 1.0f, big});
      *what += std::string("huge ") + key + "; ";
    } else if (op == 7) {  // a key removed
      std::vector<json*> objects;
      for (json* v : values)
        if (v->is_object() && !v->empty()) objects.push_back(v);
      // With no keys there would be nothing to erase: the iterator would be end(), which erase()
      // doesn't accept.
      if (objects.empty()) continue;
      json* o = PickOf(r, objects);
      auto it = o->begin();
      std::advance(it, Pick(r, o->size()));
      o->erase(it);
      *what += "key removed; ";
    } else {  // an integer field pushed past 32 bits
      // Operations 2 to 6 also land here when the document has no nodes left, for instance after
      // its root was swapped for a number. The values test narrowing: 4294967336 is 2^32 + 40, so
      // cut to 32 bits it would pass for an ordinary 40.
      std::vector<json*> ints;
      for (json* v : values)
        if (v->is_number_integer()) ints.push_back(v);
      if (ints.empty()) continue;
      *PickOf(r, ints) = PickOf(r, std::vector<int64_t>{4294967296LL, 4294967336LL, -4294967296LL, 1LL << 40});
      *what += "integer past 32 bits; ";
    }
  }
  std::string text = doc.dump(Pick(r, 2) ? -1 : 1);
  for (size_t i = 0; i < raws.size(); ++i) {
    const std::string marker = "\"@@RAW" + std::to_string(i) + "@@\"";
    // The marker includes the quotes dump() put around it, so the token lands bare. A later round
    // may have overwritten a placeholder or copied it with its subtree, so there can be no match
    // or many. The search resumes after the inserted text.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + raws[i].size()))
      text.replace(at, marker.size(), raws[i]);
  }
  return text;
}

FuzzCase ContentMutator::Make(uint64_t seed, uint64_t index) const {
  engine::Random r(seed * 0x9E3779B97F4A7C15ull + index * 0xBF58476D1CE4E5B9ull + 1);
  int total = 0;
  for (auto& t : targets_) total += t.weight;
  // The weights add up to 100. A roll of 50 loses 25 for the first file and 20 for the second, and
  // the 5 left is below the third's 15, so the third is taken.
  int roll = Pick(r, size_t(total));
  const Target* t = &targets_[0];
  for (auto& candidate : targets_) {
    if (roll < candidate.weight) {
      t = &candidate;
      break;
    }
    roll -= candidate.weight;
  }
  FuzzCase c;
  c.kind = FuzzCase::Kind::Content;
  c.file = t->file;
  std::string what;
  // Seven cases in ten are edited as JSON, two get flipped bits and one is cut short.
  const int style = Pick(r, 10);
  if (style < 7) {
    c.text = Mutate(*t, r, &what);
  } else {
    // Text-level damage to the file as written.
    c.text = t->text;
    if (style < 9) {
      // Up to eight single-bit flips; two that hit the same bit cancel out.
      for (int i = 0, n = 1 + Pick(r, 8); i < n && !c.text.empty(); ++i)
        c.text[size_t(Pick(r, c.text.size()))] ^= char(1 << Pick(r, 8));
      what = "byte flips; ";
    } else {
      // The new length is below the old one, so at least one byte goes, and possibly all of them.
      c.text.resize(size_t(Pick(r, c.text.size())));
      what = "truncated; ";
    }
  }
  c.note = "seed " + std::to_string(seed) + " case " + std::to_string(index) + ": " + t->file + ": " + what;
  return c;
}

}  // namespace fuzz
