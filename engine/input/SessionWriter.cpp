/*
 * Gathers each frame's bytes in the encoder, and when the frame closes moves either those bytes or
 * a higher repeat count towards pending_. WritePending adds pending_ to the running checksum and
 * writes it to the file. Open has to come first, and Finish closes the last frame, adds the end
 * record and checksum, and closes the file.
 */
#include "engine/input/SessionWriter.h"

#include <cerrno>
#include <cstring>

#include "engine/core/WorldHash.h"

namespace engine {

namespace {
constexpr size_t kFlushBytes = 16 * 1024;
}

SessionWriter::~SessionWriter() {
  if (file_) std::fclose(file_);
}

bool SessionWriter::Open(const std::filesystem::path& file, const SessionHeader& header, std::string* error) {
  path_ = file;
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) {
    if (error) *error = "cannot write " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  // The hash of no bytes is the starting value; each write then continues from the last result.
  checksum_ = Fnv1a64(nullptr, 0);
  pending_.assign(std::begin(kSessionMagic), std::end(kSessionMagic));
  encoder_.Header(header);
  pending_.insert(pending_.end(), encoder_.out.begin(), encoder_.out.end());
  encoder_.out.clear();
  return WritePending();
}

void SessionWriter::Add(const SessionEvent& event) { encoder_.Event(event, frameDt_); }

void SessionWriter::BeginFrame(float realDt, float gameDt) {
  CloseFrame();
  inFrame_ = true;
  frameDt_ = realDt;
  encoder_.Byte(SessionOp::kFrame);
  encoder_.Float(realDt);
  encoder_.Float(gameDt);
}

void SessionWriter::CloseFrame() {
  if (!inFrame_) {
    Emit(encoder_.out);  // the events before the first frame
  } else if (encoder_.out == previous_) {
    // Frames A, A, A, B put out A, a repeat of 2, then B, and frames_ ends at 4.
    ++repeat_;
    ++frames_;
  } else {
    // The repeat refers to the frame before it, so it must go out ahead of the new one.
    FlushRepeat();
    Emit(encoder_.out);
    previous_ = encoder_.out;
    ++frames_;
  }
  encoder_.out.clear();
  if (pending_.size() >= kFlushBytes) WritePending();
}

void SessionWriter::FlushRepeat() {
  if (repeat_ == 0) return;
  SessionEncoder e;
  e.Byte(SessionOp::kRepeat);
  e.Varint(repeat_);
  Emit(e.out);
  repeat_ = 0;
}

void SessionWriter::Emit(const std::vector<uint8_t>& bytes) { pending_.insert(pending_.end(), bytes.begin(), bytes.end()); }

bool SessionWriter::WritePending() {
  if (!file_ || pending_.empty()) return !failed_;
  checksum_ = Fnv1a64(pending_.data(), pending_.size(), checksum_);
  // Flushing each block hands it to the system, so a killed process loses only what was not yet
  // written here.
  if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size() || std::fflush(file_) != 0)
    failed_ = true;
  written_ += pending_.size();
  pending_.clear();
  return !failed_;
}

bool SessionWriter::Finish(uint64_t worldHash, std::string* error) {
  if (!file_) {
    if (error) *error = "no recording is open";
    return false;
  }
  CloseFrame();
  inFrame_ = false;
  // Repeats at the very end have no later frame to flush them.
  FlushRepeat();
  SessionEncoder e;
  e.Byte(SessionOp::kEnd);
  e.Varint(frames_);
  e.U64(worldHash);
  Emit(e.out);
  WritePending();
  // The checksum covers every byte before it, the end record included.
  SessionEncoder tail;
  tail.U64(checksum_);
  tail.out.insert(tail.out.end(), std::begin(kSessionEndMagic), std::end(kSessionEndMagic));
  pending_ = tail.out;
  // WritePending would fold the tail into checksum_, so the value written in the file is kept and
  // put back.
  const uint64_t sum = checksum_;
  WritePending();
  checksum_ = sum;
  // Closing can still report a write error, so its result counts too.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed) {
    if (error) *error = "writing " + path_.string() + " failed: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace engine
