/*
 * Keeps the one platform value that the whole process shares and answers the touch and desktop
 * questions from it. ChoosePlatform only computes a choice; nothing changes until a caller hands
 * the result to SetPlatform.
 */
#include "engine/input/Platform.h"

#include <atomic>

namespace engine {
namespace {
// Relaxed order is enough for a lone value, but it publishes no other data written before
// SetPlatform.
std::atomic<Platform> currentPlatform{Platform::EditorWindows};
}

Platform GetPlatform() { return currentPlatform.load(std::memory_order_relaxed); }
void SetPlatform(Platform platform) { currentPlatform.store(platform, std::memory_order_relaxed); }

bool IsTouchPlatform() {
  // One load, so both comparisons judge the same value.
  Platform p = GetPlatform();
  return p == Platform::IPhone || p == Platform::Android;
}

bool IsDesktopPlatform() {
  Platform p = GetPlatform();
  return p == Platform::EditorMac || p == Platform::EditorWindows;
}

Platform ChoosePlatform(bool touchRequested, bool touchScreenPresent) {
  return touchRequested || touchScreenPresent ? Platform::Android : Platform::EditorWindows;
}

std::string_view PlatformName(Platform platform) {
  switch (platform) {
    case Platform::EditorMac: return "EditorMac";
    case Platform::EditorWindows: return "EditorWindows";
    case Platform::IPhone: return "IPhone";
    case Platform::Android: return "Android";
    case Platform::Linux: return "Linux";
  }
  return "Unknown";
}

}  // namespace engine
