// Console commands of the accessibility options, and a sound played from a
// point of the world for scripts that check what the captions say.
//
//   captions [on|off]          print or set (and save) the sound captions
//   captionlines               the captions shown now, "|" between lines ("none")
//   palette [standard|safe]    print or set the read-outs' palette
//   hudscale [PERCENT]         print or set the read-outs' size, 75 to 150
//   playsound CLIP X Y Z       a clip from that point, as the object pool plays a blast
#include <cmath>
#include <string>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/NumberText.h"
#include "engine/core/Scene.h"
#include "flow/AccessOptions.h"
#include "flow/MoreSettings.h"
#include "flow/SoundCaptions.h"
#include "weapons/ZelObjectPool.h"

namespace {

using engine::Args;
using engine::QueryResult;

QueryResult Captions(const Args& a) {
  if (!a.empty()) {
    if (a[0] != "on" && a[0] != "off") return QueryResult::Fail("usage: captions [on|off]");
    AccessOptions::SetCaptions(a[0] == "on");
    MoreSettings::ShowSavedOnShownPages();
  }
  return QueryResult::Value(AccessOptions::Captions() ? "on" : "off");
}

QueryResult CaptionLines(const Args&) {
  engine::Scene* scene = engine::TheEngine().activeScene();
  SoundCaptions* captions = nullptr;
  for (int i = 0; scene && i < scene->rootCount() && !captions; ++i)
    captions = scene->root(i)->GetComponentInChildren<SoundCaptions>(true);
  if (!captions) return QueryResult::Fail("no SoundCaptions in this scene (load 1)");
  std::string out;
  for (const std::string& l : captions->Lines()) out += (out.empty() ? "" : "|") + l;
  return QueryResult::Value(out.empty() ? "none" : out);
}

QueryResult Palette(const Args& a) {
  if (!a.empty()) {
    if (a[0] != "standard" && a[0] != "safe") return QueryResult::Fail("usage: palette [standard|safe]");
    AccessOptions::SetSafePalette(a[0] == "safe");
    MoreSettings::ShowSavedOnShownPages();
  }
  return QueryResult::Value(AccessOptions::SafePalette() ? "safe" : "standard");
}

QueryResult HudScale(const Args& a) {
  if (!a.empty()) {
    int percent = 0;
    if (!engine::ParseIntIn(a[0], 75, 150, &percent)) return QueryResult::Fail("usage: hudscale [75..150] (percent)");
    AccessOptions::SetHudScale(percent / 100.0f);
    MoreSettings::ShowSavedOnShownPages();
  }
  return QueryResult::Value(std::to_string(int(std::lround(AccessOptions::HudScale() * 100))));
}

engine::CommandResult PlaySound(const Args& a) {
  float p[3];
  for (int i = 0; i < 3; ++i)
    if (!engine::ParseFiniteFloat(a[i + 1], &p[i])) return engine::CommandResult::Fail("usage: playsound CLIP X Y Z");
  if (!ZelObjectPool::instance) return engine::CommandResult::Fail("no object pool in this scene (load 1)");
  if (!ZelObjectPool::instance->PlayClipAt(a[0], {p[0], p[1], p[2]}, 1, 1, 1, 3, 500))
    return engine::CommandResult::Fail("the object pool has no sound emitter to spare");
  return engine::CommandResult::Ok();
}

const bool registered = [] {
  engine::Console::RegisterQuery("captions", 0, 1, "captions [on|off] (sound captions, saved)", Captions);
  engine::Console::RegisterQuery("captionlines", 0, 0, "captionlines (the captions shown now)", CaptionLines);
  engine::Console::RegisterQuery("palette", 0, 1, "palette [standard|safe] (the read-outs' colours, saved)", Palette);
  engine::Console::RegisterQuery("hudscale", 0, 1, "hudscale [75..150] (the read-outs' size in percent, saved)",
                                 HudScale);
  engine::Console::Register("playsound", 4, 4, "playsound CLIP X Y Z (a clip from a point of the world)", PlaySound);
  return true;
}();

}  // namespace
