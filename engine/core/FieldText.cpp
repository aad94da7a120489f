/*
 * Turns a dotted field name into one read or write on a component. Run splits the name and hands
 * an Access visitor to the component's Reflect, which offers its fields one by one; the visitor
 * reacts to the first whose name matches. A longer name is followed by nested visitors, each
 * taking one part fewer, and their value or error is copied back outwards. Reading and writing
 * share this path, told apart by whether there is text to write.
 */
#include "engine/core/FieldText.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/NumberText.h"

namespace engine {

namespace {

// Six significant digits survive: 0.5 gives "0.5", but 1234567 gives "1.23457e+06".
std::string Num(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(f) + 0.0);  // + 0.0: no "-0"
  return buf;
}

// Empty parts are kept, so "a." gives "a" and "", and an empty name gives one empty part. The
// result therefore has at least one element.
std::vector<std::string> SplitDots(const std::string& s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char ch : s) {
    if (ch == '.') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Exactly n finite numbers; the target is written only when all are good.
bool ParseFloats(const std::string& s, float* out, int n) {
  // For n = 3, "(1,2,3)" becomes three words and passes; "1,2" fails for want of a third word and
  // "1,2,3,4" on the one left over.
  std::string t = s;
  for (char& ch : t)
    if (ch == ',' || ch == '(' || ch == ')') ch = ' ';
  std::istringstream in(t);
  // Room for four numbers, so n must not exceed 4.
  float tmp[4];
  std::string word;
  for (int i = 0; i < n; ++i)
    if (!(in >> word) || !ParseFiniteFloat(word, &tmp[i])) return false;
  if (in >> word) return false;
  for (int i = 0; i < n; ++i) out[i] = tmp[i];
  return true;
}

bool ParseInt(const std::string& s, int* out) { return ParseIntIn(s, INT_MIN, INT_MAX, out); }

// Finds one field by a dotted name and reads or writes it.
class Access : public FieldVisitor {
 public:
  Access(std::vector<std::string> parts, const std::string* write) : parts_(std::move(parts)), write_(write) {}

  void Visit(const char* name, FieldRef field) override {
    if (done_ || parts_.empty() || parts_.front() != name) return;
    // Set before descending, so a bad inner part is reported with its own error instead of as a
    // missing field. It also makes later fields of the same name ignored.
    done_ = true;
    if (parts_.size() > 1) {
      Descend(field);
      return;
    }
    std::visit([&](auto&& r) { Handle(r); }, field);
  }

  bool found() const { return done_; }
  std::optional<std::string> value;
  std::string error;

 private:
  // Follows the remaining parts into a struct, an array or a Vec3; other kinds of field end in the
  // error at the bottom.
  void Descend(FieldRef field) {
    std::vector<std::string> rest(parts_.begin() + 1, parts_.end());
    if (auto* s = std::get_if<StructSlot>(&field)) {
      Access inner(rest, write_);
      s->visit(inner);
      Take(inner);
      return;
    }
    if (auto* a = std::get_if<ArraySlot>(&field)) {
      if (rest.size() == 1 && rest[0] == "length") {
        if (write_)
          error = "length is read-only";
        else
          value = std::to_string(a->size());
        return;
      }
      int index = -1;
      if (!ParseInt(rest[0], &index) || index < 0 || size_t(index) >= a->size()) {
        error = "no element " + rest[0] + " (length " + std::to_string(a->size()) + ")";
        return;
      }
      // The index stays the first part of the inner name, so the element is matched by Visit under
      // that text: for "numbers.2" the inner visitor looks for "2".
      Access inner(rest, write_);
      a->visitElement(size_t(index), inner);
      Take(inner);
      return;
    }
    // A vector's components by name (velocity.y), to read or write one.
    if (auto* v = std::get_if<Vec3*>(&field); v && rest.size() == 1) {
      Vec3& vec = **v;
      float* part = rest[0] == "x" ? &vec.x : rest[0] == "y" ? &vec.y : rest[0] == "z" ? &vec.z : nullptr;
      if (part) {
        // Goes through the float handler, so writing velocity.y leaves x and z as they were.
        Handle(part);
        return;
      }
    }
    error = "field " + parts_[0] + " has no parts";
  }
  // An inner visitor that met no matching name has no error of its own, so one is supplied here;
  // otherwise its result is taken as it is.
  void Take(Access& inner) {
    if (!inner.found() && inner.error.empty()) error = "no such field";
    else {
      value = inner.value;
      error = inner.error;
    }
  }
  // Dereferences write_, so it may be called only while writing.
  void Bad(const std::string& what) { error = "expected " + what + ", got \"" + *write_ + "\""; }

  void Handle(bool* p) {
    if (!write_) return void(value = *p ? "true" : "false");
    if (*write_ == "true" || *write_ == "1") *p = true;
    else if (*write_ == "false" || *write_ == "0") *p = false;
    else Bad("true or false");
  }
  void Handle(int* p) {
    if (!write_) return void(value = std::to_string(*p));
    if (!ParseInt(*write_, p)) Bad("an integer " + std::to_string(INT_MIN) + ".." + std::to_string(INT_MAX));
  }
  void Handle(float* p) {
    if (!write_) return void(value = Num(*p));
    if (!ParseFloats(*write_, p, 1)) Bad("a number");
  }
  void Handle(std::string* p) {
    if (!write_) return void(value = *p);
    *p = *write_;
  }
  // Treats f as N floats in a row, which is why callers pass the address of the first member.
  template <int N>
  void Vec(float* f) {
    if (!write_) {
      std::string s;
      for (int i = 0; i < N; ++i) s += (i ? "," : "") + Num(f[i]);
      value = s;
      return;
    }
    float tmp[4];
    if (!ParseFloats(*write_, tmp, N)) return Bad("numbers x,y,z");
    for (int i = 0; i < N; ++i) f[i] = tmp[i];
  }
  void Handle(Vec2* p) { Vec<2>(&p->x); }
  void Handle(Vec3* p) { Vec<3>(&p->x); }
  void Handle(Vec4* p) { Vec<4>(&p->x); }
  // Shown and typed as Euler degrees. Vec works on the local angles, and the rotation is rebuilt
  // only after a write that parsed, so bad text leaves it untouched.
  void Handle(Quat* p) {
    Vec3 e = ToEulerDegrees(*p);
    Vec<3>(&e.x);
    if (write_ && error.empty()) *p = EulerDegrees(e);
  }
  void Handle(Color* p) { Vec<4>(&p->r); }
  void Handle(LayerMask* p) {
    if (!write_) return void(value = std::to_string(p->bits));
    // Wider than int because the top mask, 4294967295, does not fit in one.
    long long v;
    if (!ParseIntIn(*write_, 0LL, static_cast<long long>(UINT32_MAX), &v)) return Bad("a bit mask 0..4294967295");
    p->bits = uint32_t(v);
  }
  // Null is returned both for the text "null", which clears a reference, and for a path that was
  // not found. Callers must check error to tell them apart.
  Node* FindTarget() {
    if (*write_ == "null") return nullptr;
    Scene* s = Engine::Current() ? Engine::Current()->activeScene() : nullptr;
    Node* n = s ? s->Find(*write_) : nullptr;
    if (!n) error = "path \"" + *write_ + "\" names no node";
    return n;
  }
  void Handle(Ref<Node>* p) {
    if (!write_) return void(value = p->get() ? p->get()->Path() : "null");
    Node* n = FindTarget();
    if (error.empty()) p->Reset(n);
  }
  void Handle(ComponentSlot s) {
    if (!write_) {
      Component* c = s.get(s.ref);
      value = c ? c->node().Path() : "null";
      return;
    }
    Node* n = FindTarget();
    if (!error.empty()) return;
    if (!n) return void(s.assign(s.ref, nullptr));
    // The first component on the node that the slot accepts wins; assign returning false means try
    // the next.
    for (auto& c : n->components())
      if (s.assign(s.ref, c.get())) return;
    error = "node " + n->Path() + " has no " + s.typeName;
  }
  void Handle(EnumSlot s) {
    if (!write_) {
      const int v = *s.value;
      // A value outside the name table is shown as its number rather than indexing past the end.
      value = v >= 0 && v < int(s.names->size()) ? (*s.names)[v] : std::to_string(v);
      return;
    }
    for (size_t i = 0; i < s.names->size(); ++i)
      if (*write_ == (*s.names)[i]) return void(*s.value = int(i));
    Bad("a known name");
  }
  void Handle(ArraySlot a) {
    if (write_) return void(error = "an array is written element by element (name.N)");
    value = "[" + std::to_string(a.size()) + " elements]";
  }
  void Handle(StructSlot) {
    if (write_) return void(error = "a struct is written field by field (name.field)");
    value = "{struct}";
  }
  void Handle(EventList* e) {
    if (write_) return void(error = "event lists are not writable from the console");
    value = std::to_string(e->size()) + " listeners";
  }

  std::vector<std::string> parts_;
  // Null means read. Otherwise it points at the caller's text, which must outlive this visitor.
  const std::string* write_;
  bool done_ = false;
};

bool Run(Component& c, const std::string& name, const std::string* write, std::optional<std::string>* out,
         std::string* error) {
  Access a(SplitDots(name), write);
  // "enabled" is tried before the reflected fields, on a local copy, so that a write goes through
  // SetEnabled instead of straight into a flag. Once it matches, Reflect is not called.
  bool enabled = c.enabled();
  a.Visit("enabled", &enabled);
  if (write && a.found() && a.error.empty()) c.SetEnabled(enabled);
  if (!a.found()) c.Reflect(a);
  if (!a.found()) {
    if (error) *error = std::string(c.TypeName()) + " has no field \"" + name + "\"";
    return false;
  }
  if (!a.error.empty()) {
    if (error) *error = std::string(c.TypeName()) + "." + name + ": " + a.error;
    return false;
  }
  if (out) *out = a.value;
  return true;
}

}  // namespace

// Gives nullopt on failure; error may be null if the reason is not wanted.
std::optional<std::string> ReadFieldText(Component& c, const std::string& name, std::string* error) {
  std::optional<std::string> out;
  if (!Run(c, name, nullptr, &out, error)) return std::nullopt;
  return out;
}

bool WriteFieldText(Component& c, const std::string& name, const std::string& value, std::string* error) {
  return Run(c, name, &value, nullptr, error);
}

}  // namespace engine
