#pragma once
// Longshot's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct CommandLine {
  bool headless = false;         // no window; also chosen when no display exists
  std::filesystem::path exec;    // console script to run
  uint64_t seed = 1;
  std::optional<std::filesystem::path> dataDir;
  bool freshData = false;        // start from an empty preference store (tests)
  float headlessFps = 60;        // fixed frame rate of headless runs
  std::filesystem::path contentDir;
  int startScene = -1;           // -1: menu in a window, the mission for the headless demo
  float demoSeconds = 0;         // length of the headless demo; 0: until the mission ends
  bool touch = false;            // on-screen controls, as on a phone
  bool noAds = false;
  bool offscreen = false;        // headless, but frames are drawn offscreen (screenshots)
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  int fpsCap = 60;               // 30, 60 or 0 for unlimited
  bool fpsCapGiven = false;      // otherwise the saved "FrameCap" holds
  std::string graphics;          // "low", "medium" or "high"; empty: the saved choice (offscreen: full quality)
  bool autoplay = false;         // the player bot plays the missions
  float botSkill = 0.7f;         // 0..1: the bot's reaction time and aim
  std::filesystem::path record;  // session recording to write
  std::filesystem::path replay;  // session recording to play back
  bool replayAnyBuild = false;   // play a recording of another build, with a warning
  bool help = false;
};

// Parses argv; on a bad argument returns nullopt with a message in `error`.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string* error);
const char* CommandLineHelp();
