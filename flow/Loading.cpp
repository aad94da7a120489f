/*
 * Uses a sequence started on enable to yield once, then loads the scene at the next index.
 */
#include "flow/Loading.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"

LONGSHOT_COMPONENT(Loading);

void Loading::OnEnable() { StartSequence(LoadNext()); }

engine::Sequence Loading::LoadNext() {
  co_await engine::WaitRealtime(0);
  engine::TheEngine().LoadScene(engine::TheEngine().activeSceneIndex() + 1);
}
