/*
 * Reads named materials from a JSON document and hands them out by name. The constructor makes the
 * fallback and a "Default" entry before it feeds the file to LoadText, so lookups work even
 * without a file. LoadText checks each field by itself, so a bad value costs that field and not
 * the material. Get ends at the fallback when no spelling matches, so callers need no null check.
 */
#include "engine/render/Material.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/ui/Markup.h"

namespace engine {

namespace {
// A number a float holds: larger ones would arrive as infinity.
bool FitsFloat(const nlohmann::json& v) {
  // The type test comes first because get<double>() throws on a string or an object. 1e39 is a
  // fine double but lies above FLT_MAX, about 3.4e38, so it is refused.
  return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= FLT_MAX;
}

// Writes `out` only once the whole value has passed, so a failed read leaves the colour as it was.
// Three numbers get an alpha of 1; array numbers are not limited to 0..1.
bool ReadColor(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    auto c = ParseColor(j.get<std::string>());
    if (!c) return false;
    out = *c;
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& e : j)
      if (!e.is_number() || !FitsFloat(e)) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
  }
  return false;
}
}  // namespace

MaterialLibrary::MaterialLibrary(std::filesystem::path contentDir) {
  // The fallback stays outside the map and keeps id 0, while Add numbers its entries from 1.
  fallback_ = std::make_unique<Material>();
  fallback_->name = "<missing>";
  fallback_->color = {1, 0.1f, 0.8f, 1};
  fallback_->fallback = true;
  Add("Default");
  const std::filesystem::path file = contentDir / "materials.json";
  std::ifstream in(file);
  if (!in) {
    Log::Warning("<color=orange>Material:</color> no material file " + file.string() + "; only \"Default\" exists");
    // LoadText is skipped on this path, so the name that Get's warning quotes is set here.
    file_ = file.string();
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  LoadText(ss.str(), file.string());
}

// Storing under a name already present would destroy the old material and leave references to it
// dangling, so LoadText looks first. The material sits on the heap, so the returned reference
// survives the map's growth.
Material& MaterialLibrary::Add(std::string name) {
  auto m = std::make_unique<Material>();
  m->name = name;
  m->id = nextId_++;
  Material& ref = *m;
  materials_[std::move(name)] = std::move(m);
  return ref;
}

bool MaterialLibrary::LoadText(const std::string& text, const std::string& file) {
  file_ = file;
  // The last argument turns exceptions off: broken text comes back as a discarded value, tested
  // next.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("materials") || !doc["materials"].is_object()) {
    Log::Error("<color=red>Material:</color> " + file + ": not a materials document ({\"materials\": {...}})");
    return false;
  }
  bool ok = true;
  for (auto& [name, j] : doc["materials"].items()) {
    // Marks the load as failed but lets it go on, so the fields that are right still apply.
    auto fail = [&](const std::string& field) {
      Log::Error("<color=red>Material:</color> " + file + ": material \"" + name + "\" field \"" + field +
                 "\" is malformed; keeping its default");
      ok = false;
    };
    // A share from 0 to 1; anything else is named with the range it missed.
    auto readShare = [&](const std::string& field, const nlohmann::json& value, float& out) {
      if (!FitsFloat(value)) return fail(field);
      const double v = value.get<double>();
      // Tested as a double, before narrowing: 1.00000001 is refused here, though as a float it
      // would round to exactly 1.
      if (v < 0 || v > 1) {
        Log::Error("<color=red>Material:</color> " + file + ": material \"" + name + "\" field \"" + field + "\" is " +
                   value.dump() + ", outside 0..1; keeping its default");
        ok = false;
        return;
      }
      out = float(v);
    };
    if (!j.is_object()) {
      fail("(entry)");
      continue;
    }
    // An entry that exists is changed in place, so a document can restyle "Default", and a later
    // one alters only the fields it names. The id and any references handed out stay as they were.
    Material& m = materials_.count(name) ? *materials_[name] : Add(name);
    for (auto& [key, value] : j.items()) {
      if (key == "color") {
        if (!ReadColor(value, m.color)) fail(key);
      } else if (key == "tint") {
        if (!ReadColor(value, m.tint)) fail(key);
      } else if (key == "texture") {
        if (value.is_string()) m.texture = value.get<std::string>();
        else fail(key);
      } else if (key == "tiling") {
        if (value.is_array() && value.size() == 2 && FitsFloat(value[0]) && FitsFloat(value[1]))
          m.tiling = {value[0].get<float>(), value[1].get<float>()};
        else fail(key);
      } else if (key == "scroll") {
        if (value.is_array() && value.size() == 2 && FitsFloat(value[0]) && FitsFloat(value[1]))
          m.scroll = {value[0].get<float>(), value[1].get<float>()};
        else fail(key);
      } else if (key == "world") {
        if (value.is_boolean()) m.world = value.get<bool>();
        else fail(key);
      } else if (key == "roughness") {
        readShare(key, value, m.roughness);
      } else if (key == "metal") {
        readShare(key, value, m.metal);
      } else if (key == "normal") {
        if (value.is_string()) m.normal = value.get<std::string>();
        else fail(key);
      } else if (key == "unlit") {
        if (value.is_boolean()) m.unlit = value.get<bool>();
        else fail(key);
      } else if (key == "transparent") {
        if (value.is_boolean()) m.transparent = value.get<bool>();
        else fail(key);
      } else if (key == "cutout") {
        if (value.is_boolean()) m.cutout = value.get<bool>();
        else fail(key);
      } else {
        // An unknown key also fails the load, so a misspelling such as "colour" is reported
        // instead of quietly ignored.
        Log::Error("<color=red>Material:</color> " + file + ": material \"" + name + "\" has unknown field \"" + key + "\"");
        ok = false;
      }
    }
  }
  return ok;
}

// The exact name wins: if both "Concrete" and "Materials/Concrete" are entries, each finds its
// own.
const Material& MaterialLibrary::Get(std::string_view name) {
  auto it = materials_.find(std::string(name));
  if (it != materials_.end()) return *it->second;
  // Content names materials both as resources ("Materials/Concrete") and
  // bare ("Concrete"): either finds the entry.
  constexpr std::string_view kFolder = "Materials/";
  const std::string other = name.starts_with(kFolder) ? std::string(name.substr(kFolder.size()))
                                                      : std::string(kFolder) + std::string(name);
  it = materials_.find(other);
  if (it != materials_.end()) return *it->second;
  // A new name starts as false here, so its first miss is logged and later ones are silent. The
  // key is the name as asked, so two spellings of one missing material warn separately.
  if (!reported_[std::string(name)]) {
    reported_[std::string(name)] = true;
    Log::Warning("<color=orange>Material:</color> unknown material \"" + std::string(name) + "\" (not in " + file_ +
                 "); drawing it magenta");
  }
  return *fallback_;
}

}  // namespace engine
