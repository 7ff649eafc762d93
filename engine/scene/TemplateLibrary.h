#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Scene;
class SceneObject;

// Loaded templates, each read from its file once and kept as a detached prototype tree; placing
// a template clones its prototype (no JSON is read again). The library owns the prototypes.
class TemplateLibrary {
 public:
  TemplateLibrary();
  ~TemplateLibrary();
  TemplateLibrary(const TemplateLibrary&) = delete;
  TemplateLibrary& operator=(const TemplateLibrary&) = delete;

  // The prototype of the template at `assetPath` (see AssetFile), loaded on first use. A template
  // that fails to load is logged and gives null; a later call tries the file again.
  const SceneObject* Get(std::string_view assetPath);

  // A copy of the template placed as the last child of `parent`, or as a new root of `scene`;
  // null (logged) when the template cannot be loaded.
  SceneObject* Instantiate(std::string_view assetPath, SceneObject& parent);
  SceneObject* Instantiate(std::string_view assetPath, Scene& scene);

  bool IsLoaded(std::string_view assetPath) const;
  std::size_t Count() const { return m_prototypes.size(); }
  // Drops every prototype; copies already placed are not affected.
  void Clear();

  // For the document loader, which shares the library with the templates nested in a document.
  // Keys are the files' canonical paths (KeyOf).
  static std::string KeyOf(const std::filesystem::path& file);
  const SceneObject* Find(const std::string& key) const;
  const SceneObject& Store(const std::string& key, std::unique_ptr<SceneObject> prototype);

 private:
  std::map<std::string, std::unique_ptr<SceneObject>, std::less<>> m_prototypes;
};

}  // namespace engine
