#pragma once
// The input module for game code: named buttons and axes, the on-screen
// touch controls and the platform identifier. The SDL backend has its own
// header (SdlInput.h) for the app's window loop.
#include "engine/input/InputConfig.h"
#include "engine/input/InputNames.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Platform.h"
#include "engine/input/TouchControls.h"
