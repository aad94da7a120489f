/*
 * Turns session headers and events into bytes and back. An event becomes an operation code
 * followed by its fields; on the way in the caller reads the code and passes it to
 * `SessionDecoder::Event`. Both directions number strings in order of first use, so a stream has
 * to be decoded from its start, in the order written. The decoder keeps its first error, after
 * which reads consume nothing and give zero or empty values, so callers may check `ok()` after
 * several reads.
 */
#include "engine/input/SessionCodec.h"

#include <cstring>

namespace engine {
namespace {

using K = InputCall::Kind;

// Longest string and list a recording may hold; anything longer is damage,
// refused before it is allocated.
constexpr uint64_t kMaxString = 1 << 20;
constexpr uint64_t kMaxList = 4096;
constexpr uint64_t kMaxPrefs = 1 << 16;

// Compares bits rather than values: 0.0f and -0.0f are equal to == but would replay differently,
// while a NaN equals itself only this way.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One field list per input call, read and written by the same code so the
// two directions cannot disagree.
template <class IO>
void InputFields(IO& io, InputCall& c) {
  // The order of the calls in a case is the byte layout of that input call, so reordering them
  // changes the format.
  switch (c.kind) {
    case K::BeginFrame:
    case K::ReleaseAll:
    case K::ClearScripted: return;
    case K::Update: return io.F(c.value);
    case K::Key: return io.Int(c.a), io.Bool(c.on);
    case K::MouseButton: return io.Int(c.a), io.Bool(c.on), io.V(c.v);
    case K::MouseMotion: return io.V(c.v), io.V(c.w);
    case K::MouseMotionDrivesAxes: return io.Bool(c.on);
    case K::MouseWheel: return io.V(c.v);
    case K::PadConnected:
    case K::PadDisconnected: return io.Int(c.a);
    case K::PadButton: return io.Int(c.a), io.Int(c.b), io.Bool(c.on);
    case K::PadAxis: return io.Int(c.a), io.Int(c.b), io.F(c.value);
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp: return io.Int64(c.finger), io.V(c.v);
    case K::Text: return io.Str(c.name);
    case K::ScreenSize: return io.V(c.v);
    case K::GameInputBlocked: return io.Bool(c.on), io.List(c.live);
    case K::Hold:
    case K::Release:
    case K::Tap:
    case K::ClearAxis: return io.Str(c.name);
    case K::SetAxis: return io.Str(c.name), io.F(c.value);
  }
}

// Takes its fields by non-const reference only so that `InputFields` can serve both directions;
// nothing is modified.
struct WriteIO {
  SessionEncoder& e;
  void Int(int& v) { e.Signed(v); }
  void Int64(int64_t& v) { e.Signed(v); }
  void Bool(bool& v) { e.Byte(v ? 1 : 0); }
  void F(float& v) { e.Float(v); }
  void V(Vec2& v) { e.Float(v.x), e.Float(v.y); }
  void Str(std::string& s) { e.DictString(s); }
  void List(std::vector<std::string>& l) {
    e.Varint(l.size());
    for (std::string& s : l) e.DictString(s);
  }
};

struct ReadIO {
  SessionDecoder& d;
  void Int(int& v) {
    // Read at full width first, so an oversized number is reported instead of being cut to 32
    // bits. The value stored after a failure is dropped with its event.
    const int64_t x = d.Signed();
    if (x < INT32_MIN || x > INT32_MAX) d.Fail("number out of range");
    v = int(x);
  }
  void Int64(int64_t& v) { v = d.Signed(); }
  void Bool(bool& v) {
    const uint8_t b = d.Byte();
    if (b > 1) d.Fail("flag is neither 0 nor 1");
    v = b == 1;
  }
  void F(float& v) { v = d.Float(); }
  void V(Vec2& v) { v.x = d.Float(), v.y = d.Float(); }
  void Str(std::string& s) { s = d.DictString(); }
  void List(std::vector<std::string>& l) {
    const uint64_t n = d.Varint();
    if (n > kMaxList) return d.Fail("list of " + std::to_string(n) + " names");
    // Appends, so the list must start empty, as it does in the fresh event made by
    // `SessionDecoder::Event`. A failed read ends the loop early.
    for (uint64_t i = 0; i < n && d.ok(); ++i) l.push_back(d.DictString());
  }
};

}  // namespace

// --- encoder ---

void SessionEncoder::Varint(uint64_t v) {
  // Seven bits go out per byte, lowest first, with the top bit meaning more follow: 300 becomes
  // 0xAC 0x02. Zero still takes one byte.
  while (v >= 0x80) {
    out.push_back(uint8_t(v) | 0x80);
    v >>= 7;
  }
  out.push_back(uint8_t(v));
}

void SessionEncoder::Float(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  // Shifting, rather than copying memory, fixes the byte order whatever the machine: 1.0f is
  // written 00 00 80 3F.
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

void SessionEncoder::U64(uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void SessionEncoder::RawString(const std::string& s) {
  Varint(s.size());
  out.insert(out.end(), s.begin(), s.end());
}

void SessionEncoder::DictString(const std::string& s) {
  // The size is taken before the insertion, so a new string gets the next free number. Writing
  // "a", "b", "a" yields 0 with text, 1 with text, then 0 alone.
  auto [it, added] = dictionary_.emplace(s, dictionary_.size());
  Varint(it->second);
  if (added) RawString(s);
}

void SessionEncoder::Header(const SessionHeader& h) {
  // The version goes first because the decoder stops there when it differs. The strings are raw,
  // so they take no dictionary numbers from the events.
  Varint(h.formatVersion);
  RawString(h.build);
  Varint(h.seed);
  Byte(h.noAds ? 1 : 0);
  Varint(h.prefs.size());
  for (const PrefWrite& p : h.prefs) {
    RawString(p.key);
    // The variant's index is the stored type tag, which makes the order of its alternatives part
    // of the format: 0 int, 1 float, 2 string on reading.
    Byte(uint8_t(p.value.index()));
    if (const int* i = std::get_if<int>(&p.value)) Signed(*i);
    if (const float* f = std::get_if<float>(&p.value)) Float(*f);
    if (const std::string* s = std::get_if<std::string>(&p.value)) RawString(*s);
  }
}

void SessionEncoder::Event(const SessionEvent& e, float frameDt) {
  using E = SessionEvent::Kind;
  switch (e.kind) {
    case E::Input: {
      // An update by exactly the frame's step shrinks from five bytes to one; the decoder fills in
      // the step from its own `frameDt`, which must therefore be the same.
      if (e.input.kind == K::Update && SameBits(e.input.value, frameDt)) return Byte(SessionOp::kUpdateFrameDt);
      // The kind doubles as the operation code, so it has to stay below 0x40, where the other
      // codes begin.
      Byte(uint8_t(e.input.kind));
      WriteIO io{*this};
      InputCall copy = e.input;
      return InputFields(io, copy);
    }
    case E::Console: return Byte(SessionOp::kConsole), DictString(e.text);
    case E::AppPause: return Byte(SessionOp::kAppPause), Byte(e.number ? 1 : 0);
    case E::LoadScene: return Byte(SessionOp::kLoadScene), Signed(e.number);
    case E::Platform: return Byte(SessionOp::kPlatform), Signed(e.number);
    case E::Screen: return Byte(SessionOp::kScreen), Float(e.size.x), Float(e.size.y);
    case E::AdsTick:
      if (SameBits(e.value, frameDt)) return Byte(SessionOp::kAdsTickFrameDt);
      return Byte(SessionOp::kAdsTick), Float(e.value);
    case E::Navigate: return Byte(SessionOp::kNavigate);
    case E::HookEnd: return Byte(SessionOp::kHookEnd);
    case E::Phase: return Byte(SessionOp::kPhase), Byte(uint8_t(e.number));
  }
}

// --- decoder ---

void SessionDecoder::Fail(const std::string& what) {
  // Later failures are mostly consequences of the first, so only that one is kept. The offset is
  // where reading stood when the fault was noticed, often just past the bad value.
  if (error_.empty()) error_ = "byte " + std::to_string(pos_) + ": " + what;
}

bool SessionDecoder::Need(size_t n) {
  if (!ok()) return false;
  // Compares with what is left instead of adding `n` to the position, which could wrap for a huge
  // length.
  if (size_ - pos_ < n || pos_ > size_) {
    Fail("the data ends inside a record");
    return false;
  }
  return true;
}

uint8_t SessionDecoder::Byte() { return Need(1) ? data_[pos_++] : 0; }

uint64_t SessionDecoder::Varint() {
  uint64_t v = 0;
  // Shifts 0 to 63 allow ten bytes; if the tenth still announces another, the number is refused.
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t b = Byte();
    if (!ok()) return 0;
    v |= uint64_t(b & 0x7f) << shift;
    if (!(b & 0x80)) return v;
  }
  Fail("number longer than 64 bits");
  return 0;
}

int64_t SessionDecoder::Signed() {
  const uint64_t z = Varint();
  // Undoes the zigzag, where the lowest bit carries the sign: 0, 1, 2, 3 give 0, -1, 1, -2.
  return int64_t(z >> 1) ^ -int64_t(z & 1);
}

float SessionDecoder::Float() {
  if (!Need(4)) return 0;
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= uint32_t(data_[pos_++]) << (8 * i);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

uint64_t SessionDecoder::U64() {
  if (!Need(8)) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(data_[pos_++]) << (8 * i);
  return v;
}

std::string SessionDecoder::RawString() {
  const uint64_t n = Varint();
  // The length comes from the data, so it is checked against the limit and then against the bytes
  // left before a string of that size is built.
  if (n > kMaxString) {
    Fail("string of " + std::to_string(n) + " bytes");
    return {};
  }
  if (!Need(size_t(n))) return {};
  std::string s(reinterpret_cast<const char*>(data_ + pos_), size_t(n));
  pos_ += size_t(n);
  return s;
}

std::string SessionDecoder::DictString() {
  const uint64_t id = Varint();
  if (!ok()) return {};
  // A known number is looked up, and one equal to the dictionary's size announces a new string
  // whose text follows. With two strings known, 0 and 1 refer back, 2 defines and 3 is an error.
  if (id < dictionary_.size()) return dictionary_[size_t(id)];
  if (id > dictionary_.size()) {
    Fail("string number " + std::to_string(id) + " was never defined");
    return {};
  }
  dictionary_.push_back(RawString());
  return dictionary_.back();
}

SessionHeader SessionDecoder::Header() {
  SessionHeader h;
  const uint64_t version = Varint();
  // Clamped, not truncated: 2^32 + 1 would otherwise turn into version 1 and pass as readable.
  h.formatVersion = version > UINT32_MAX ? UINT32_MAX : uint32_t(version);
  if (h.formatVersion != kSessionFormatVersion) return h;  // the caller names the versions
  h.build = RawString();
  h.seed = Varint();
  h.noAds = Byte() == 1;
  const uint64_t n = Varint();
  if (n > kMaxPrefs) {
    Fail(std::to_string(n) + " saved values");
    return h;
  }
  for (uint64_t i = 0; i < n && ok(); ++i) {
    PrefWrite p;
    p.key = RawString();
    switch (Byte()) {
      case 0: p.value = int(Signed()); break;
      case 1: p.value = Float(); break;
      case 2: p.value = RawString(); break;
      default: Fail("saved value of unknown kind"); break;
    }
    // Also reached after a failure, leaving a partial entry in the header; the caller must check
    // `ok()` before using it.
    h.prefs.push_back(std::move(p));
  }
  return h;
}

std::optional<SessionEvent> SessionDecoder::Event(uint8_t op, float frameDt) {
  using E = SessionEvent::Kind;
  SessionEvent e;
  // The code itself selects the input call, whose fields then follow.
  if (op >= 1 && op <= uint8_t(K::Last)) {
    e.input.kind = K(op);
    ReadIO io{*this};
    InputFields(io, e.input);
  } else if (op == SessionOp::kUpdateFrameDt) {
    e.input.kind = K::Update;
    e.input.value = frameDt;
  } else if (op == SessionOp::kConsole) {
    e.kind = E::Console, e.text = DictString();
  } else if (op == SessionOp::kAppPause) {
    e.kind = E::AppPause, e.number = Byte() ? 1 : 0;
  } else if (op == SessionOp::kLoadScene || op == SessionOp::kPlatform) {
    e.kind = op == SessionOp::kLoadScene ? E::LoadScene : E::Platform;
    const int64_t n = Signed();
    if (n < INT32_MIN || n > INT32_MAX) Fail("number out of range");
    e.number = int(n);
  } else if (op == SessionOp::kScreen) {
    // The comma operator fixes the order, x before y, as the encoder wrote them.
    e.kind = E::Screen, e.size.x = Float(), e.size.y = Float();
  } else if (op == SessionOp::kAdsTick || op == SessionOp::kAdsTickFrameDt) {
    e.kind = E::AdsTick, e.value = op == SessionOp::kAdsTick ? Float() : frameDt;
  } else if (op == SessionOp::kNavigate) {
    e.kind = E::Navigate;
  } else if (op == SessionOp::kHookEnd) {
    e.kind = E::HookEnd;
  } else if (op == SessionOp::kPhase) {
    e.kind = E::Phase, e.number = Byte();
  } else {
    Fail("unknown record type " + std::to_string(op));
  }
  // One check covers the reads of all branches, so a half-read event never reaches the caller.
  if (!ok()) return std::nullopt;
  return e;
}

}  // namespace engine
