#pragma once

// Template (.prefab) and scene (.scene) documents: object trees as JSON.
//
// An object is {"name", "active", "position", "euler", "scale", "layer", "components",
// "children"}; every key may be left out. A component is {"kind": "Entity_Wall", fields...}, its
// fields those its Reflect declares. A child may place another template instead:
//   {"template": "Assets/Project/Prefabs/Coin.prefab", "name": "Coin_1", "position": [2, 0.5, 40],
//    "override": {"Entity_Coin": {"isExistCollision": true}, "Mesh/MeshRenderer": {...}}}
// where the object keys replace those of the template's root, "components" and "children" add
// to it, and "override" sets fields of the template's components ("Kind" on its root, or
// "Path/Below/Root/Kind"). A reference field holds {"ref": "Path/From/Root"} (plus
// "component": "Kind" for a component); in a template the path starts below the root ("" is the
// root itself), in a scene at the name of a root object. References resolve once the whole tree
// is built. A scene document is {"name": "Launcher", "objects": [object, ...]}. Keys that start
// with "_" are comments.
//
// Documents and the templates nested in them are read through the installed asset source
// (engine/platform/AssetSource.h): loose files, or a package.
//
// Any error (malformed JSON, an unknown key, component kind or field, a wrong field type, a
// reference to nothing or to the wrong kind, a missing or cyclic nested template) names the file
// and the place in the document, "Level_01.prefab: Wall_1/Entity_Wall.target: no object at
// 'Wall_9'", and the load gives nothing: no half-built tree is kept.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/JsonFields.h"

namespace engine {

class Scene;
class SceneObject;
class TemplateLibrary;
class World;

// The file an asset path names: "Assets/Project/Prefabs/Coin.prefab" is
// <AssetsDir>/Project/Prefabs/Coin.prefab; another relative path is taken from the assets folder
// too; an absolute path stays as it is.
std::filesystem::path AssetFile(std::string_view assetPath);

// Loads a template document into a detached prototype tree. On failure returns null and appends
// the errors (nothing is logged). Nested templates come from, and are added to, `library` when
// one is given.
std::unique_ptr<SceneObject> LoadTemplateDocument(const std::filesystem::path& file,
                                                  std::vector<FieldError>& errors,
                                                  TemplateLibrary* library = nullptr);

// As LoadTemplateDocument, from the document's text already read; `file` names it in errors and
// is where its own relative paths and its library key come from.
std::unique_ptr<SceneObject> LoadTemplateText(const std::filesystem::path& file, std::string_view text,
                                              std::vector<FieldError>& errors,
                                              TemplateLibrary* library = nullptr);

// The root objects of a scene document, detached, and the scene's name (the document's "name",
// else the file's stem).
struct SceneDocument {
  std::string name;
  std::vector<std::unique_ptr<SceneObject>> roots;
};
std::optional<SceneDocument> LoadSceneObjects(const std::filesystem::path& file,
                                              std::vector<FieldError>& errors,
                                              TemplateLibrary* library = nullptr);

// As LoadSceneObjects, from the document's text already read.
std::optional<SceneDocument> LoadSceneText(const std::filesystem::path& file, std::string_view text,
                                           std::vector<FieldError>& errors,
                                           TemplateLibrary* library = nullptr);

// Loads a scene document into `world` as a new scene whose roots are the document's objects;
// their lifecycle starts at once. On failure logs every error, creates no scene and returns null.
Scene* LoadSceneDocument(World& world, const std::filesystem::path& file, TemplateLibrary* library = nullptr);

// The document form of a tree, for inspection: what a template file holding `root` would say.
// References are paths from `root`; those to objects outside it are written as {"outside": path},
// which no document accepts. Keys at their default values are left out.
nlohmann::json WriteTree(const SceneObject& root);

// Logs each error as one error line, "path: message".
void LogDocumentErrors(const std::vector<FieldError>& errors);

}  // namespace engine
