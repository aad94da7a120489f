#pragma once
// Steps the two result panels share: their own sound, the rate step that
// ends every mission by stopping the clock, and the way back to the menu.
#include <string_view>

#include "engine/core/Sequence.h"

namespace engine {
class Node;
}

namespace ResultPanel {

// Plays the panel's own audio source (its clip is the panel's sound).
void PlayOwnSound(engine::Node& panel, std::string_view panelName);
void PlayOneShot(engine::Node& panel, std::string_view clip);

// While "RateUs" is 0: wait `delay` game seconds, stop the clock and show
// the prompt. Once the player has rated: stop the clock at once.
engine::Sequence RateStep(engine::Node* rateUs, float delay);

// Loads the scene before the mission in build order (the menu) and asks
// for an interstitial.
void BackToMenu();

}  // namespace ResultPanel
