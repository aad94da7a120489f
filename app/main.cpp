// Longshot: sets up the engine from the command line and runs it, in a
// window when a display exists, headless otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
  std::string error;
  auto cmd = ParseCommandLine(argc, argv, &error);
  if (!cmd) {
    std::fprintf(stderr, "longshot: %s\n", error.c_str());
    return 2;
  }
  if (cmd->help) {
    std::fputs(CommandLineHelp(), stdout);
    return 0;
  }
  GameApp app(*cmd);
  return app.Run();
}
