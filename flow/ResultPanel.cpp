/*
 * Stateless helpers that MissionFail and MissionSuccess call with their own nodes. RateStep is a
 * sequence to be started or awaited, and it leaves the clock at 0 on both of its paths.
 */
#include "flow/ResultPanel.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "contracts/PrefKeys.h"
#include "monetisation/AdsManager.h"

namespace ResultPanel {

void PlayOwnSound(engine::Node& panel, std::string_view panelName) {
  if (auto* source = panel.GetComponent<engine::AudioSource>()) {
    source->Play();
    return;
  }
  engine::Log::Error("<color=red>" + std::string(panelName) + ":</color> no AudioSource with the panel's sound on " +
                     panel.Path());
}

void PlayOneShot(engine::Node& panel, std::string_view clip) {
  // Unlike PlayOwnSound this stays silent without a source; the count-up calls it on every step.
  if (auto* source = panel.GetComponent<engine::AudioSource>()) source->PlayOneShot(clip);
}

engine::Sequence RateStep(engine::Node* rateUs, float delay) {
  if (PrefKeys::RateUs.Get() == 0) {
    co_await engine::Wait(delay);
    engine::Time().timeScale = 0;
    if (rateUs) {
      rateUs->SetActive(true);
    } else {
      engine::Log::Error("<color=red>ResultPanel:</color> no rate prompt set on the result panel");
    }
  } else {
    engine::Time().timeScale = 0;
  }
}

void BackToMenu() {
  // The reverse of Loading, which goes one index up. The clock is left as it is; MenuUI sets it
  // running when enabled.
  engine::TheEngine().LoadScene(engine::TheEngine().activeSceneIndex() - 1);
  AdsManager::ShowInterstitialAd();
}

}  // namespace ResultPanel
