/*
 * Loads each template document on first use and keeps the resulting object tree as a prototype,
 * from which instances are made under a parent or in a scene. Requests go through Get, which turns
 * the asset path into a file key, looks it up and loads on a miss.
 */
#include "engine/scene/TemplateLibrary.h"

#include <system_error>
#include <vector>

#include "engine/scene/Clone.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

TemplateLibrary::TemplateLibrary() = default;
TemplateLibrary::~TemplateLibrary() = default;

// Different spellings of one file, such as "a/./b" and "a/b", must share a key, or it would be
// loaded twice. If the file system reports an error, the path is normalized as text alone.
std::string TemplateLibrary::KeyOf(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
  if (ec) canonical = file.lexically_normal();
  return canonical.string();
}

const SceneObject* TemplateLibrary::Find(const std::string& key) const {
  const auto it = m_prototypes.find(key);
  return it == m_prototypes.end() ? nullptr : it->second.get();
}

// Storing under an existing key frees the previous prototype, so pointers to it end there.
const SceneObject& TemplateLibrary::Store(const std::string& key, std::unique_ptr<SceneObject> prototype) {
  auto& slot = m_prototypes[key];
  slot = std::move(prototype);
  return *slot;
}

const SceneObject* TemplateLibrary::Get(std::string_view assetPath) {
  const std::filesystem::path file = AssetFile(assetPath);
  const std::string key = KeyOf(file);
  if (const SceneObject* known = Find(key)) return known;
  std::vector<FieldError> errors;
  std::unique_ptr<SceneObject> prototype = LoadTemplateDocument(file, errors, this);
  // A failed load is not remembered, so the next request tries the file again.
  if (prototype == nullptr) {
    LogDocumentErrors(errors);
    return nullptr;
  }
  return &Store(key, std::move(prototype));
}

SceneObject* TemplateLibrary::Instantiate(std::string_view assetPath, SceneObject& parent) {
  const SceneObject* prototype = Get(assetPath);
  // The qualifier is needed: the member function of the same name hides the free one.
  return prototype == nullptr ? nullptr : &engine::Instantiate(*prototype, parent);
}

SceneObject* TemplateLibrary::Instantiate(std::string_view assetPath, Scene& scene) {
  const SceneObject* prototype = Get(assetPath);
  return prototype == nullptr ? nullptr : &engine::Instantiate(*prototype, scene);
}

bool TemplateLibrary::IsLoaded(std::string_view assetPath) const {
  return Find(KeyOf(AssetFile(assetPath))) != nullptr;
}

// Frees the prototypes, so pointers handed out by Get dangle afterwards.
void TemplateLibrary::Clear() {
  m_prototypes.clear();
}

}  // namespace engine
