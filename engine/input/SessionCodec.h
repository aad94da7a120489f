#pragma once
// The byte layout of session recordings, both ways: unsigned numbers as
// base-128 varints (signed ones zigzagged first), floats as their four
// little-endian bytes (a replay must get them back bit for bit), strings by
// a dictionary: a string's first use writes its text, later uses its number.
// SessionWriter and ReadSession frame these bytes into a file.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/SessionFormat.h"

namespace engine {

// One-byte operation codes of the stream. Codes 1..63 are input calls
// (InputCall::Kind); the values are written to files: never renumber.
namespace SessionOp {
inline constexpr uint8_t kConsole = 0x40, kAppPause = 0x41, kLoadScene = 0x42, kPlatform = 0x43, kScreen = 0x44,
                         kAdsTick = 0x45, kNavigate = 0x46, kHookEnd = 0x47,
                         kUpdateFrameDt = 0x48,   // Update with the frame's own real step
                         kAdsTickFrameDt = 0x49,  // AdsTick with the frame's own real step
                         kPhase = 0x4a,
                         kFrame = 0x60, kRepeat = 0x61, kEnd = 0x7f;
}  // namespace SessionOp

class SessionEncoder {
 public:
  std::vector<uint8_t> out;  // what was encoded since it was last emptied

  void Byte(uint8_t b) { out.push_back(b); }
  void Varint(uint64_t v);
  void Signed(int64_t v) { Varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
  void Float(float f);
  void U64(uint64_t v);
  void RawString(const std::string& s);
  void DictString(const std::string& s);
  void Header(const SessionHeader& h);
  // `frameDt`: the current frame's real step, which Update and AdsTick
  // usually repeat and then need not store.
  void Event(const SessionEvent& e, float frameDt);

 private:
  std::unordered_map<std::string, uint64_t> dictionary_;
};

class SessionDecoder {
 public:
  SessionDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return pos_; }
  bool atEnd() const { return pos_ >= size_; }
  // The first thing that went wrong, with the byte offset it was found at.
  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

  uint8_t Byte();
  uint8_t PeekByte() const { return pos_ < size_ ? data_[pos_] : 0; }
  uint64_t Varint();
  int64_t Signed();
  float Float();
  uint64_t U64();
  std::string RawString();
  std::string DictString();
  SessionHeader Header();
  // The event whose operation code `op` was just read.
  std::optional<SessionEvent> Event(uint8_t op, float frameDt);
  void Fail(const std::string& what);

 private:
  bool Need(size_t n);
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string error_;
  std::vector<std::string> dictionary_;
};

}  // namespace engine
