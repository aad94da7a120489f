#include "engine/ads/NullAdNetwork.h"

#include "engine/core/Log.h"

namespace engine {

bool NullAdNetwork::Init(std::string_view appKey, const std::vector<AdUnit>& units) {
  // Said once, not once per scene that initialises the service.
  if (!announced_) {
    Log::Info("Ads: switched off; no ads will be served");
    announced_ = true;
  }
  return false;
}

}  // namespace engine
