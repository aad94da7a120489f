/*
 * Loads a recording and rebuilds its header, prologue and frame runs. The start mark, end mark and
 * checksum are checked before anything is decoded, so a foreign, cut-off or altered file gets its
 * own message. Decoding then has to reach an end record whose frame count agrees, with no bytes
 * left over.
 */
#include "engine/input/SessionReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/WorldHash.h"
#include "engine/input/SessionCodec.h"
#include "engine/input/SessionWriter.h"

namespace engine {
namespace {

// The checksum and the end mark after the end record.
constexpr size_t kTrailer = 8 + 4;
// A replay of more frames than this is damage (over two years at 60 fps).
constexpr uint64_t kMaxFrames = uint64_t(1) << 32;

uint64_t ReadU64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

// Frames and their events, after the header, up to the end record.
bool ParseBody(SessionDecoder& d, SessionRecording& r) {
  // Where events go now: the prologue at first, then the latest frame's list, and null after a
  // repeat.
  std::vector<SessionEvent>* into = &r.prologue;
  std::shared_ptr<std::vector<SessionEvent>> frame;
  while (d.ok()) {
    if (d.atEnd()) {
      d.Fail("no end record");
      return false;
    }
    const uint8_t op = d.Byte();
    if (op == SessionOp::kEnd) {
      const uint64_t frames = d.Varint();
      r.worldHash = d.U64();
      if (d.ok() && frames != r.frames)
        d.Fail("the end record counts " + std::to_string(frames) + " frames, the file holds " +
               std::to_string(r.frames));
      return d.ok();
    }
    if (op == SessionOp::kFrame) {
      SessionFrameRun run;
      run.realDt = d.Float();
      run.gameDt = d.Float();
      frame = std::make_shared<std::vector<SessionEvent>>();
      // The run holds the list as const, while `frame` and `into` still fill it. The list lives on
      // the heap, so `into` survives when `runs` grows.
      run.events = frame;
      into = frame.get();
      r.runs.push_back(run);
      ++r.frames;
    } else if (op == SessionOp::kRepeat) {
      const uint64_t n = d.Varint();
      // Subtracting from the limit keeps a huge `n` from wrapping the sum.
      if (r.runs.empty() || n == 0 || n > kMaxFrames - r.frames) {
        d.Fail("a repeat of " + std::to_string(n) + " frames out of place");
        return false;
      }
      // A repeat copies the frame before it; the next frame starts a new run.
      SessionFrameRun run = r.runs.back();
      // The copy shares the event list, and only the count is new: a frame followed by a repeat of
      // 5 gives runs of 1 and 5, six frames in all.
      run.count = n;
      r.runs.push_back(run);
      r.frames += n;
      into = nullptr;
    } else {
      if (!into) {
        d.Fail("an event after a repeat, outside any frame");
        return false;
      }
      // Before the first frame there is no step, so the short forms of Update and AdsTick decode
      // as 0 there.
      const float frameDt = r.runs.empty() ? 0.0f : r.runs.back().realDt;
      std::optional<SessionEvent> e = d.Event(op, frameDt);
      if (!e) return false;
      into->push_back(std::move(*e));
    }
  }
  return false;
}

}  // namespace

std::optional<SessionRecording> ParseSession(const std::vector<uint8_t>& bytes, const std::string& name,
                                             std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = name + ": " + what;
    return std::nullopt;
  };
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kSessionMagic, 4) != 0)
    return fail("not a Longshot session recording");
  if (bytes.size() < 4 + kTrailer || std::memcmp(bytes.data() + bytes.size() - 4, kSessionEndMagic, 4) != 0)
    return fail("truncated: the recording ends after " + std::to_string(bytes.size()) +
                " bytes without its end record (was the game stopped while recording?)");
  // In a 100-byte file the checksum sits at 88 to 95 and the end mark at 96 to 99; the checksum
  // covers bytes 0 to 87, start mark included.
  const size_t body = bytes.size() - kTrailer;
  const uint64_t stored = ReadU64(bytes.data() + body);
  if (Fnv1a64(bytes.data(), body) != stored) return fail("damaged: the checksum does not match the contents");

  // The decoder begins after the start mark, so offsets in its errors are 4 less than those in the
  // file.
  SessionDecoder d(bytes.data() + 4, body - 4);
  SessionRecording r;
  r.header = d.Header();
  // Tested before parsing the body because `Header` returns early on another version without
  // reporting an error.
  if (d.ok() && r.header.formatVersion != kSessionFormatVersion)
    return fail("format version " + std::to_string(r.header.formatVersion) + "; this build reads version " +
                std::to_string(kSessionFormatVersion));
  if (!d.ok() || !ParseBody(d, r)) return fail("damaged at " + d.error());
  if (!d.atEnd()) return fail("damaged: " + std::to_string(body - 4 - d.position()) + " stray bytes after the end");
  return r;
}

std::optional<SessionRecording> ReadSessionFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be opened";
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ParseSession(bytes, file.string(), error);
}

}  // namespace engine
