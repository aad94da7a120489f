#pragma once
// The platform backends GameApp chose for its run; shared by the files that
// define GameApp's methods.
#include <memory>

#include "app/GameApp.h"
#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdOverlay.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/audio/Audio.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/input/FocusNavigator.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/input/SessionPlayer.h"
#include "engine/input/SessionRecorder.h"
#include "engine/input/TouchOverlay.h"
#include "flow/TouchEditOverlay.h"
#include "engine/render/ConsoleOverlay.h"
#include "engine/render/FpsOverlay.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/ConsoleView.h"

// Platform backends chosen for this run (window, audio, input, ads).
struct GameApp::Platform {
  engine::InputSystem input;
  std::unique_ptr<engine::AdNetwork> ads;
  std::unique_ptr<engine::AudioDevice> audio;
  std::unique_ptr<engine::ClipLibrary> clips;
  std::unique_ptr<engine::RenderDevice> render;
  std::unique_ptr<engine::SdlInput> sdlInput;
  engine::LocalAdNetwork* localAds = nullptr;  // when ticked by the loop
  engine::FocusNavigator focus;                // keyboard and pad on the panels
  engine::ConsoleView console;
  std::unique_ptr<engine::ConsoleOverlay> consoleOverlay;
  std::unique_ptr<engine::TouchOverlay> touchOverlay;
  std::unique_ptr<TouchEditOverlay> touchEdit;  // the controls' edit mode, over the panels
  std::unique_ptr<engine::AdOverlay> adBanner, adScreen;
  engine::FpsOverlay fps;
  // A session being recorded (--record) or played back (--replay).
  std::unique_ptr<engine::SessionRecorder> recorder;
  std::unique_ptr<engine::SessionPlayer> player;
};
