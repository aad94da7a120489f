#pragma once
// Scene and prefab files: JSON describing nodes, their components and the
// components' named fields.
//
//   { "nodes": [
//       { "name": "Player", "position": [0, 1, 0], "rotation": [0, 90, 0],
//         "layer": 11, "active": true, "tag": "Player",
//         "components": [ { "type": "FPSPlayer", "hitPoints": 100 } ],
//         "children": [ ... ] },
//       { "prefab": "prefabs/Soldier.json", "name": "Target",
//         "components": [ { "type": "AI", "waypointGroup": "/Routes/#3" } ],
//         "overrides": { "Model/#1/#2": { "active": false } } } ] }
//
// Field values: numbers, strings, booleans, arrays for vectors ([x, y, z]),
// Euler degrees for rotations, "#RRGGBB[AA]" or [r, g, b, a] for colours,
// layer numbers or a list of them for layer masks, enum names, arrays, nested
// objects for structs, and node paths for references to nodes or components.
// A path starting with "/" counts from the scene's roots (inside a prefab
// file, from the prefab's root); other paths count from the node holding the
// field ("Camera", "../Weapon", "."). Event lists are arrays of
// { "target": path, "component": "GameUI", "method": "TargetsCounter",
//   "arg": value or "@sender" }.
//
// Every error names the file, the node path and the field; an unknown
// component type or field is an error. "type" is reserved in a component's
// object for the component's type, so no field may be called that.
#include <filesystem>
#include <string>

namespace engine {

class Scene;
class Node;

struct SceneFileError {
  std::string file;
  std::string nodePath;
  std::string field;
  std::string message;
  std::string ToString() const;
};

bool LoadSceneFile(const std::filesystem::path& file, Scene& scene, SceneFileError* error);
// Loads from text (tests); `fileName` is used in messages and for prefab paths.
bool LoadSceneText(const std::string& text, const std::filesystem::path& fileName, Scene& scene,
                   SceneFileError* error);
// Instantiates a prefab file under `parent` (nullptr: a scene root).
Node* InstantiatePrefab(const std::filesystem::path& file, Scene& scene, Node* parent, SceneFileError* error);

// The directory prefab paths in files are relative to (the content root).
void SetContentRoot(const std::filesystem::path& root);
const std::filesystem::path& ContentRoot();

}  // namespace engine
