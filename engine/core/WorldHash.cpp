/*
 * Reduces the state of a running game to four 64-bit hashes and one total, so that two runs can be
 * compared by a line of text. HashWorld walks the scene depth first through HashNode, which feeds
 * two running hashes at once, then adds the stored preferences and the clock with the random
 * state. Component fields reach the hash through reflection, with FieldHasher as the visitor.
 * Everything depends on order: the same values fed in another sequence give another result. The
 * console query at the end computes a fresh hash each time it is asked.
 */
#include "engine/core/WorldHash.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace engine {

uint64_t Fnv1a64(const void* data, size_t size, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    // The xor must come before the multiplication: that order is what makes this FNV-1a. The
    // product wraps modulo 2^64 by design, and a size of 0 returns h unchanged.
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

namespace {

// Values go in by their bytes: floats bit for bit, so a replay that drifts
// by one ulp shows. Strings carry their length, so "ab"+"c" != "a"+"bc".
class Hasher {
 public:
  uint64_t value = 14695981039346656037ull;

  template <class T>
  void Pod(const T& v) {
    // Trivially copyable still allows padding, whose bytes would be hashed too, so pass scalars
    // only. The width of T counts as well, which is why callers cast flags to uint8_t and sizes to
    // uint64_t.
    static_assert(std::is_trivially_copyable_v<T>);
    value = Fnv1a64(&v, sizeof v, value);
  }
  void Text(const std::string& s) {
    Pod(uint64_t(s.size()));
    value = Fnv1a64(s.data(), s.size(), value);
  }
  // Reads n floats in a row from f, so callers that pass the address of a first member rely on the
  // others following it in memory. Since bits are compared, 0.0 and -0.0 hash differently.
  void Floats(const float* f, int n) {
    for (int i = 0; i < n; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &f[i], 4);
      Pod(bits);
    }
  }
};

std::string PathOf(const Node* n) { return n ? n->Path() : std::string("-"); }

class FieldHasher final : public FieldVisitor {
 public:
  explicit FieldHasher(Hasher& h) : h_(h) {}

  void Visit(const char* name, FieldRef field) override {
    h_.Text(name);
    // The index of the held alternative keeps apart values of different types with equal bytes,
    // such as int 0 and float 0. Reordering the alternatives of FieldRef changes the hashes.
    h_.Pod(uint8_t(field.index()));
    std::visit([this](auto& f) { Hash(f); }, field);
  }

 private:
  void Hash(bool* b) { h_.Pod(uint8_t(*b)); }
  void Hash(int* i) { h_.Pod(*i); }
  void Hash(float* f) { h_.Floats(f, 1); }
  void Hash(std::string* s) { h_.Text(*s); }
  void Hash(Vec2* v) { h_.Floats(&v->x, 2); }
  void Hash(Vec3* v) { h_.Floats(&v->x, 3); }
  void Hash(Vec4* v) { h_.Floats(&v->x, 4); }
  void Hash(Quat* q) {
    const float f[4] = {q->x, q->y, q->z, q->w};
    h_.Floats(f, 4);
  }
  void Hash(Color* c) { h_.Floats(&c->r, 4); }
  void Hash(LayerMask* m) { h_.Pod(m->bits); }
  // References go in as scene paths, because pointer values differ from run to run. A null one
  // becomes "-".
  void Hash(Ref<Node>* r) { h_.Text(PathOf(r->get())); }
  void Hash(ComponentSlot& slot) {
    const Component* c = slot.get(slot.ref);
    h_.Text(c ? PathOf(&c->node()) + ":" + c->TypeName() : std::string("-"));
  }
  void Hash(EnumSlot& e) { h_.Pod(*e.value); }
  void Hash(ArraySlot& a) {
    const size_t n = a.size();
    // The count comes first, so elements cannot be confused with the fields that follow the array.
    h_.Pod(uint64_t(n));
    for (size_t i = 0; i < n; ++i) a.visitElement(i, *this);
  }
  void Hash(StructSlot& s) { s.visit(*this); }
  void Hash(EventList* list) {
    h_.Pod(uint64_t(list->size()));
    for (const EventEntry& e : list->entries()) {
      h_.Text(PathOf(e.target.get()));
      h_.Text(e.component);
      h_.Text(e.method);
    }
  }

  Hasher& h_;
};

void HashNode(const Node& n, Hasher& transforms, Hasher& fields, WorldHash& out) {
  ++out.nodes;
  transforms.Text(n.name());
  transforms.Text(n.tag);
  transforms.Pod(n.layer);
  transforms.Pod(uint8_t(n.activeSelf()));
  transforms.Floats(&n.localPosition().x, 3);
  const Quat& q = n.localRotation();
  const float r[4] = {q.x, q.y, q.z, q.w};
  transforms.Floats(r, 4);
  transforms.Floats(&n.localScale().x, 3);
  // The child count fixes the shape of the tree. A with child B feeds 1 and then 0, while siblings
  // A and B feed 0 and 0; without it both would give the same bytes.
  transforms.Pod(uint32_t(n.childCount()));
  for (const auto& c : n.components()) {
    ++out.components;
    fields.Text(c->TypeName());
    fields.Pod(uint8_t(c->enabled()));
    FieldHasher visitor(fields);
    c->Reflect(visitor);
  }
  for (int i = 0; i < n.childCount(); ++i) HashNode(*n.child(i), transforms, fields, out);
}

std::string Hex(uint64_t v) {
  // Sixteen digits and the terminating zero; 255 becomes 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

}  // namespace

std::string WorldHash::Line() const {
  return "worldhash " + Hex(total) + " frame " + std::to_string(frame) + " nodes " + std::to_string(nodes) +
         " components " + std::to_string(components) + " prefs " + std::to_string(prefs) + " transforms " +
         Hex(transforms) + " fields " + Hex(fields) + " saved " + Hex(saved) + " clock " + Hex(clock);
}

WorldHash HashWorld(const Scene* scene, PrefStore& prefs, const Engine& engine) {
  WorldHash out;
  Hasher transforms, fields, saved, clock;
  // With no scene, both hashes keep their starting value and the node and component counts stay 0.
  if (scene) {
    transforms.Text(scene->name());
    transforms.Pod(scene->buildIndex());
    for (int i = 0; i < scene->rootCount(); ++i) HashNode(*scene->root(i), transforms, fields, out);
  }
  for (const PrefWrite& p : prefs.Entries()) {
    ++out.prefs;
    saved.Text(p.key);
    // The type index goes in before the value, and just the one get_if that matches it adds bytes.
    saved.Pod(uint8_t(p.value.index()));
    if (const int* i = std::get_if<int>(&p.value)) saved.Pod(*i);
    if (const float* f = std::get_if<float>(&p.value)) saved.Floats(f, 1);
    if (const std::string* s = std::get_if<std::string>(&p.value)) saved.Text(*s);
  }
  // The cast is there to call the accessors on a const engine; the clock and the generator are
  // only read here.
  auto& e = const_cast<Engine&>(engine);
  const Clock& c = e.clock();
  out.frame = c.frameCount;
  clock.Pod(c.time);
  clock.Pod(c.fixedTime);
  clock.Pod(c.frameCount);
  clock.Floats(&c.timeScale, 1);
  clock.Floats(&c.fixedDeltaTime, 1);
  // The generator's state shows a run that drew a different number of random values even when the
  // scene looks the same.
  for (int i = 0; i < 4; ++i) clock.Pod(e.random().stateWord(i));
  out.transforms = transforms.value;
  out.fields = fields.value;
  out.saved = saved.value;
  out.clock = clock.value;
  Hasher total;
  // The total hashes the four parts in this fixed order, so the parts tell which area differs when
  // two totals do.
  for (uint64_t part : {out.transforms, out.fields, out.saved, out.clock}) total.Pod(part);
  out.total = total.value;
  return out;
}

WorldHash HashWorld(Engine& engine) { return HashWorld(engine.activeScene(), engine.prefs(), engine); }

namespace {
// The variable exists for its initializer, which registers the query during static initialization.
const bool registered = [] {
  Console::RegisterQuery("worldhash", 0, 0, "worldhash (fingerprint of the scene, the saved game and the clock)",
                         [](const Args&) { return QueryResult::Value(HashWorld(TheEngine()).Line()); });
  return true;
}();
}  // namespace

}  // namespace engine
