#pragma once
// Reads a session recording whole and checks it before anything plays: the
// file's kind and format version, that it was finished (not truncated), its
// checksum (not damaged), and every record. A bad file gives a message that
// names the file and what is wrong, never a crash.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/SessionFormat.h"

namespace engine {

std::optional<SessionRecording> ReadSessionFile(const std::filesystem::path& file, std::string* error);
// The same over bytes in memory; `name` stands for the file in messages.
std::optional<SessionRecording> ParseSession(const std::vector<uint8_t>& bytes, const std::string& name,
                                             std::string* error);

}  // namespace engine
