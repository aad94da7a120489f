#pragma once
// Which kind of device the game believes it runs on. The numbers are the
// identifiers the game's rules are written against: 0 and 7 are the desktop
// platforms (keyboard, mouse, game pad), 8 and 11 the touch platforms
// (on-screen controls). Linux is neither, and code that branches on desktop
// versus touch leaves its platform-specific values alone there.
#include <string_view>

namespace engine {

enum class Platform { EditorMac = 0, EditorWindows = 7, IPhone = 8, Android = 11, Linux = 13 };

// Process-wide; desktop (EditorWindows) until set.
Platform GetPlatform();
void SetPlatform(Platform platform);
bool IsTouchPlatform();    // IPhone, Android
bool IsDesktopPlatform();  // EditorMac, EditorWindows

// The start-up choice: touch (Android) when asked for with --touch or when a
// touch screen is attached, desktop (EditorWindows) otherwise.
Platform ChoosePlatform(bool touchRequested, bool touchScreenPresent);
std::string_view PlatformName(Platform platform);

}  // namespace engine
