#pragma once
// Opening an external address (a store page) through the platform.
//
// Only web addresses of a strict form are ever handed on: "https://", a host
// of letters, digits, dots and dashes, then a path and query of letters,
// digits and "/?=._-". Anything else is refused with a log line, so no text
// that reached the game from outside can become an argument the platform
// interprets. The address goes to the desktop's opener (xdg-open) as one
// argument of a directly started process: no shell sees it.
//
// Headless runs and tests record the addresses instead of opening them; a
// window records them too, so the console's `urls` query can show what the
// game asked for.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class UrlOpener {
 public:
  enum class Mode { Record, Launch };

  static void SetMode(Mode mode);
  static Mode mode();

  // True when the address had the safe form (and was recorded, and in
  // Launch mode handed to the opener).
  static bool Open(std::string_view address);
  static bool IsSafeAddress(std::string_view address);

  // Every address opened in this run, oldest first.
  static const std::vector<std::string>& opened();
  static void ClearOpened();
};

}  // namespace engine
