// The CPU side of a rendered mission frame: a few hundred props, soldiers
// and a HUD turned into instanced batches and one 2D batch, as the render
// device does before touching GL. A second benchmark draws whole frames
// offscreen (software GL) when a context can be had.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Batch2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SceneFrame.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Measures frame preparation and complete offscreen drawing on the same made-up scene. The first
// benchmark fills a SceneFrame and a Batch2D without a device; the second hands the scene to a
// RenderDevice and reads the pixels back. Each builds its scene before timing and changes nothing
// in it during the loop, so the counters can be read once at the end. The engine owns the scene,
// and the plain pointer beside it is valid only while that engine lives.
struct MissionLikeScene {
  std::unique_ptr<Engine> engine;
  Scene* scene;

  MissionLikeScene() {
    Engine::Options o;
    o.contentDir = LONGSHOT_CONTENT_DIR;
    engine = std::make_unique<Engine>(std::move(o));
    scene = engine->SetScene(std::make_unique<Scene>("bench", 1));
    scene->Begin();
    Node* cam = scene->CreateNode("Main Camera");
    cam->AddComponent<Camera>();
    cam->SetPosition({0, 1.7f, -30});
    scene->CreateNode("Sun")->AddComponent<Light>();
    // Finds the light by position: the camera was created first as root 0 and Sun second as root
    // 1. A root node added between them would receive this rotation instead.
    scene->root(1)->SetEulerAngles({50, 30, 0});
    auto* look = scene->CreateNode("Look")->AddComponent<RenderSettings>();
    look->fog = true;
    const char* materials[] = {"Materials/Concrete", "Materials/Brick", "Materials/Wood", "Materials/Metal"};
    // Buildings and crates on a grid, half of them in view.
    for (int i = 0; i < 400; ++i) {
      Node* n = scene->CreateNode("Prop");
      auto* r = n->AddComponent<MeshRenderer>();
      // Every fifth prop is a cylinder, 80 against 320 boxes, while materials repeat every four,
      // so both meshes occur with all four materials.
      r->mesh = i % 5 == 0 ? "Cylinder" : "Box";
      r->material = materials[i % 4];
      // Twenty columns by twenty rows, 6 units apart: i = 45 is column 5, row 2, at x = -30, z =
      // -8. The rows reach from z = -20 to 94.
      n->SetPosition({float(i % 20) * 6 - 60, 1, float(i / 20) * 6 - 20});
      n->SetLocalScale({2, 2 + float(i % 3), 2});
    }
    // Soldiers: five parts each, as the prefab builds them.
    for (int s = 0; s < 24; ++s) {
      Node* soldier = scene->CreateNode("Soldier");
      // Six columns by four rows; the last soldier, s = 23, stands at x = 8, z = 15.
      soldier->SetPosition({float(s % 6) * 4 - 12, 0, float(s / 6) * 5});
      const char* parts[][2] = {{"Sphere", "Soldier_Helmet"}, {"Sphere", "Soldier_Skin"}, {"Capsule", "Uniform_Woodland"},
                                {"Box", "Uniform_Woodland"}, {"Box", "Uniform_Woodland"}};
      // The parts get no offset of their own and share the soldier's position. What counts here is
      // the load: 24 * 5 = 120 renderers on top of the 400 props.
      for (auto& p : parts) {
        auto* r = scene->CreateNode("Part", soldier)->AddComponent<MeshRenderer>();
        r->mesh = p[0];
        r->material = p[1];
      }
    }
    Node* hud = scene->CreateNode("HUD");
    hud->AddComponent<Canvas>();
    for (int i = 0; i < 12; ++i) {
      Node* n = scene->CreateNode("Widget", hud);
      auto* rt = n->AddComponent<RectTransform>();
      // Steps of 90 with widgets 80 wide leave gaps of 10, from x = -500 to 490.
      rt->anchoredPosition = {float(i) * 90 - 500, -300};
      rt->sizeDelta = {80, 80};
      n->AddComponent<Image>()->sprite = "Graphics/GamePlay/Fire";
    }
    // Short strings like those of a HUD; the last has colour tags, so tagged text is measured
    // along with plain.
    const char* texts[] = {"1:59", "100%", "2/5", "Level 7", "12/36", "<color=#FF7800FF>3</color>/4"};
    for (int i = 0; i < 6; ++i) {
      Node* n = scene->CreateNode("Text", hud);
      auto* rt = n->AddComponent<RectTransform>();
      rt->anchoredPosition = {float(i) * 200 - 500, 300};
      rt->sizeDelta = {200, 50};
      auto* t = n->AddComponent<Text>();
      t->text = texts[i];
      t->fontSize = 36;
    }
  }
};

void BM_BuildMissionFrame(benchmark::State& state) {
  MissionLikeScene m;
  // Declared before the builder and the UI renderer, which are constructed from its members, so it
  // is destroyed after them.
  RenderAssets assets(LONGSHOT_CONTENT_DIR);
  SceneFrameBuilder builder(assets.materials, assets.meshes, assets.pictures);
  UIRenderer ui(assets.pictures, assets.fonts);
  // Frame and batch live outside the loop so that their storage can be reused from one iteration
  // to the next.
  SceneFrame frame;
  Batch2D batch;
  for (auto _ : state) {
    builder.Build(*m.scene, 0.5f, frame);
    // Empties the batch before the canvases are added, so it holds one frame's HUD and uiVertices
    // does not grow with the iteration count.
    batch.Clear();
    ui.AddCanvases(*m.scene, {1280, 720}, batch);
    benchmark::DoNotOptimize(frame.instances.data());
    benchmark::DoNotOptimize(batch.vertices().data());
  }
  // Adds the scene's draw calls and the 2D batch's commands into one figure for the whole frame.
  state.counters["drawCalls"] = double(frame.drawCalls + int(batch.commands().size()));
  state.counters["instances"] = double(frame.instances.size());
  state.counters["culled"] = double(frame.culled);
  state.counters["uiVertices"] = double(batch.vertices().size());
}
BENCHMARK(BM_BuildMissionFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawMissionFrameOffscreen(benchmark::State& state) {
  MissionLikeScene m;
  RenderOptions o;
  o.mode = RenderMode::Offscreen;
  o.contentDir = LONGSHOT_CONTENT_DIR;
  std::string error;
  auto device = RenderDevice::Create(o, &error);
  // Without a device the benchmark is skipped with the reason, so the rest of the run still
  // completes on a machine that cannot draw.
  if (!device) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  for (auto _ : state) {
    device->RenderFrame(m.scene, 0.5f);
    // Reading back waits for the software rasteriser, so the time is real.
    device->ReadPixels(rgba, w, h);
  }
  state.counters["drawCalls"] = double(device->stats().drawCalls);
  state.counters["triangles"] = double(device->stats().triangles);
}
// Whole frames are slow, so at least two seconds of running gives more of them to average over.
BENCHMARK(BM_DrawMissionFrameOffscreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
BENCHMARK_MAIN();
