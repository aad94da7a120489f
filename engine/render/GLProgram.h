#pragma once
// A linked GL program and its uniform locations, looked up once each.
// Private to engine/render; callers include the GL headers themselves.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

struct GLProgram {
  unsigned id = 0;
  // Which frame pass last set this program's per-pass uniforms, and which
  // light set was last uploaded to it, so a program shared by many batches
  // is not handed the same values again.
  uint64_t passStamp = 0;
  uint64_t lightStamp = ~0ull;
  std::unordered_map<std::string, int> locations;

  int Loc(const char* name);
  // Compiles both stages from `header` + source and links them; a message
  // naming the stage on failure.
  bool Link(const std::string& header, const std::string& vs, const std::string& fs, std::string* error);
};

}  // namespace engine
