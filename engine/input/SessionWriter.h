#pragma once
// Writes a session recording as it happens: the header at once, then each
// frame when the next begins (a frame equal to the one before only counts
// up a repeat), and the end record with the world's hash and a checksum of
// every byte last. A file whose writer never finished (the game was killed)
// lacks its end and reads as truncated.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/SessionCodec.h"
#include "engine/input/SessionFormat.h"

namespace engine {

inline constexpr char kSessionMagic[4] = {'L', 'S', 'R', 'C'};
inline constexpr char kSessionEndMagic[4] = {'L', 'S', 'N', 'D'};

class SessionWriter {
 public:
  SessionWriter() = default;
  ~SessionWriter();
  SessionWriter(const SessionWriter&) = delete;
  SessionWriter& operator=(const SessionWriter&) = delete;

  bool Open(const std::filesystem::path& file, const SessionHeader& header, std::string* error);
  bool isOpen() const { return file_ != nullptr; }
  // Into the current frame, or before the first one.
  void Add(const SessionEvent& event);
  void BeginFrame(float realDt, float gameDt);
  bool Finish(uint64_t worldHash, std::string* error);
  uint64_t frames() const { return frames_; }
  uint64_t bytesWritten() const { return written_; }

 private:
  void CloseFrame();
  void FlushRepeat();
  void Emit(const std::vector<uint8_t>& bytes);
  bool WritePending();

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  SessionEncoder encoder_;
  bool inFrame_ = false;
  float frameDt_ = 0;
  std::vector<uint8_t> previous_;  // the last frame written out
  uint64_t repeat_ = 0;            // frames equal to previous_ since
  uint64_t frames_ = 0;
  std::vector<uint8_t> pending_;
  uint64_t checksum_ = 0;
  uint64_t written_ = 0;
  bool failed_ = false;
};

}  // namespace engine
