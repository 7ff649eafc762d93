/*
 * Turns JSON documents into detached object trees and writes trees back as JSON. A load parses the
 * text, then a DocumentReader builds the objects from the top down, cloning the templates they
 * place and noting each reference for later. The references are resolved once the document's tree
 * is complete. Errors gather in one list so that a single load can report many, and a document
 * that added any gives no result. Nested templates share a LoadContext, which keeps them for reuse
 * and knows which files are open. The world is touched only after a scene document has loaded
 * without errors.
 */
#include "engine/scene/Document.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Clone.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// What one load shares with the templates nested in it.
struct LoadContext {
  // May be null; nested templates are then kept in ownTemplates and go away with this context.
  TemplateLibrary* library = nullptr;
  // The files being loaded, outermost first, to refuse a template that places itself.
  std::vector<std::string> loadingKeys;
  // Pushed and popped together with loadingKeys, so the same index means the same file in both.
  std::vector<std::string> loadingLabels;
  // Nested templates read during this load, when there is no library to keep them.
  std::map<std::string, std::unique_ptr<SceneObject>> ownTemplates;
};

// Keys that start with an underscore are notes for people and are skipped by the checks for
// unknown keys. WriteObject uses this for "_enabled".
bool IsComment(const std::string& key) {
  return !key.empty() && key[0] == '_';
}

// An empty parent adds no slash: "" and "Wall" give "Wall", while "Level" and "Wall" give
// "Level/Wall".
std::string JoinPath(const std::string& parent, std::string_view name) {
  return parent.empty() ? std::string(name) : parent + "/" + std::string(name);
}

std::string Quoted(const std::string& path) {
  return path.empty() ? "the root" : "'" + path + "'";
}

std::string TypeOfJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::null:
      return "null";
    // JSON values hold signed, unsigned and floating numbers as separate kinds; they share this
    // wording.
    default:
      return "a number";
  }
}

// On failure the error is placed at the label alone, as there is no object path to name yet.
std::optional<Json> ParseDocumentJson(std::string_view text, const std::string& label,
                                      std::vector<FieldError>& errors) {
  std::string error;
  std::optional<Json> json = ParseJson(text, error);
  if (!json) errors.push_back({label, std::move(error)});
  return json;
}

// Documents come through the installed asset source, so that a package can serve them.
std::optional<Json> ReadDocumentJson(const std::filesystem::path& file, const std::string& label,
                                     std::vector<FieldError>& errors) {
  std::string error;
  const std::optional<std::string> text = ReadAssetFile(file, error);
  if (!text) {
    errors.push_back({label, error});
    return std::nullopt;
  }
  return ParseDocumentJson(*text, label, errors);
}

// Declared ahead because the recursion goes both ways: a DocumentReader loads the templates it
// meets through this function, which makes a new DocumentReader for each.
std::unique_ptr<SceneObject> LoadTemplateIn(const std::filesystem::path& file,
                                            std::vector<FieldError>& errors, LoadContext& context);

// Reads one document's objects. It is the resolver of the document's references: they are
// collected while the fields are read and resolved once the whole tree exists.
class DocumentReader final : public RefResolver {
 public:
  DocumentReader(LoadContext& context, std::string label, std::vector<FieldError>& errors)
      : m_context(context), m_label(std::move(label)), m_errors(errors) {}

  // The object described by `json`. `slot` ("children[2]") names it in errors until its name is
  // known. Null only when nothing of it could be made; once its components exist it is always
  // returned (errors or not), so that every reference collected from it stays valid until the
  // references are resolved.
  std::unique_ptr<SceneObject> ReadObject(const Json& json, const std::string& parentPath,
                                          const std::string& slot, bool isTemplateRoot);

  // Keeps the address of the handle, which lies inside a component, so that component must live
  // and stay put until Resolve has run. The caller must have checked that "ref" is present and a
  // text, and that "component" is a text if given, since `at` and `get` throw otherwise.
  void Defer(HandleBase& ref, const RefKind& kind, const Json& refJson, std::string fieldPath) override {
    Deferred d{&ref, kind, refJson.at("ref").get<std::string>(), std::nullopt, std::move(fieldPath)};
    if (const auto it = refJson.find("component"); it != refJson.end()) d.component = it->get<std::string>();
    m_deferred.push_back(std::move(d));
  }

  // Paths are relative to the template's root, whose own name is not part of them; the empty path
  // means the root itself.
  void ResolveInTemplate(SceneObject& root) {
    Resolve([&root](const std::string& path) { return path.empty() ? &root : root.FindChild(path); });
  }

  void ResolveInScene(const std::vector<std::unique_ptr<SceneObject>>& roots) {
    Resolve([&roots](const std::string& path) -> SceneObject* {
      // The first part of the path names a root and the rest is searched below it: "Level/Wall_1"
      // looks for the root "Level" and then for "Wall_1" under it. Without a slash the root itself
      // is meant.
      const auto slash = path.find('/');
      const std::string_view first = std::string_view(path).substr(0, slash);
      // Where several roots share a name the first decides, even if the rest of the path is not
      // found below it.
      for (const auto& root : roots) {
        if (root->Name() != first) continue;
        return slash == std::string::npos ? root.get()
                                          : root->FindChild(std::string_view(path).substr(slash + 1));
      }
      return nullptr;
    });
  }

  const std::string& Label() const { return m_label; }

  void Error(const std::string& docPath, std::string message) {
    m_errors.push_back({Location(docPath), std::move(message)});
  }

 private:
  // A reference waiting for the tree to be finished. `component` is the kind name the document
  // asked for; without it the field's own type decides which component is taken.
  struct Deferred {
    HandleBase* ref;
    RefKind kind;
    std::string path;
    std::optional<std::string> component;
    std::string fieldPath;
  };

  std::string Location(const std::string& docPath) const {
    return docPath.empty() ? m_label : m_label + ": " + docPath;
  }
  // The field reader's prefix: "Level_01.prefab: Wall_1" followed by ".position", or
  // "Level_01.prefab:" followed by " position" for the root of a template.
  std::string FieldPrefix(const std::string& docPath) const {
    return docPath.empty() ? m_label + ":" : Location(docPath);
  }

  void ReadHeader(const Json& json, SceneObject& object, const std::string& docPath);
  void ReadComponents(const Json& list, SceneObject& object, const std::string& docPath);
  void ReadOverrides(const Json& overrides, SceneObject& object, const std::string& docPath);
  void ReadFields(Component& component, const Json& fields, const std::string& docPath);
  const SceneObject* NestedTemplate(const std::string& assetPath, const std::string& docPath);
  void Resolve(const std::function<SceneObject*(const std::string&)>& find);

  LoadContext& m_context;
  std::string m_label;
  std::vector<FieldError>& m_errors;
  std::vector<Deferred> m_deferred;
};

// Builds the object first, from a template or empty, then applies the header, components,
// overrides and children in that order. The returns of null all come before the object's own
// fields are read, so no deferred handle of this document is left pointing into a freed object.
std::unique_ptr<SceneObject> DocumentReader::ReadObject(const Json& json, const std::string& parentPath,
                                                        const std::string& slot, bool isTemplateRoot) {
  const std::string slotPath = isTemplateRoot ? std::string() : JoinPath(parentPath, slot);
  if (!json.is_object()) {
    Error(slotPath, "expected an object, found " + TypeOfJson(json));
    return nullptr;
  }
  std::optional<std::string> name;
  if (const auto it = json.find("name"); it != json.end()) {
    if (!it->is_string()) {
      Error(slotPath, "the name must be a text, found " + TypeOfJson(*it));
      return nullptr;
    }
    name = it->get<std::string>();
  }
  const auto templateKey = json.find("template");
  std::unique_ptr<SceneObject> object;
  if (templateKey != json.end()) {
    // The object does not exist yet, so errors name it by the name in the document or, lacking
    // one, by its slot such as "children[2]".
    const std::string placePath = isTemplateRoot ? std::string() : JoinPath(parentPath, name.value_or(slot));
    if (!templateKey->is_string()) {
      Error(placePath, "\"template\" must be an asset path text, found " + TypeOfJson(*templateKey));
      return nullptr;
    }
    const SceneObject* prototype = NestedTemplate(templateKey->get<std::string>(), placePath);
    if (prototype == nullptr) return nullptr;
    // The prototype stays as it was for other placements; the header and overrides below change
    // this clone alone.
    object = CloneTree(*prototype);
  } else {
    object = std::make_unique<SceneObject>();
  }
  if (name) object->SetName(*name);
  // Taken after naming, because a placed template without a "name" key keeps the name from its own
  // file. A template's root has the empty path, so paths below it start with its children, as
  // ResolveInTemplate expects.
  const std::string docPath = isTemplateRoot ? std::string() : JoinPath(parentPath, object->Name());

  static constexpr std::string_view ObjectKeys[] = {"name",     "active",  "position",   "euler",
                                                    "scale",    "layer",   "components", "children",
                                                    "template", "override"};
  for (const auto& item : json.items()) {
    const std::string& key = item.key();
    if (IsComment(key)) continue;
    if (std::find(std::begin(ObjectKeys), std::end(ObjectKeys), key) == std::end(ObjectKeys)) {
      // An unknown key does not stop the reading, so the remaining errors of this object and its
      // children are found in the same load.
      Error(docPath, "unknown key '" + key + "'");
    }
  }

  ReadHeader(json, *object, docPath);
  if (const auto it = json.find("components"); it != json.end()) ReadComponents(*it, *object, docPath);
  // Overrides are applied before the document's own children are added, so a path in them reaches
  // only objects that came with the template.
  if (const auto it = json.find("override"); it != json.end()) {
    if (templateKey == json.end()) {
      Error(docPath, "\"override\" only applies to a placed template");
    } else {
      ReadOverrides(*it, *object, docPath);
    }
  }
  if (const auto it = json.find("children"); it != json.end()) {
    if (!it->is_array()) {
      Error(docPath, "\"children\" must be a list of objects, found " + TypeOfJson(*it));
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        auto child = ReadObject((*it)[i], docPath, "children[" + std::to_string(i) + "]", false);
        // A child that could not be made has already put its error in the list, and its siblings
        // are still read.
        if (child) object->AddChild(std::move(child));
      }
    }
  }
  return object;
}

// The reader is given the object's whole JSON, which also holds keys such as "components" that are
// not visited here. It is therefore not asked to check for unknown keys; ReadObject has compared
// them with ObjectKeys itself.
void DocumentReader::ReadHeader(const Json& json, SceneObject& object, const std::string& docPath) {
  // The field reader gives these keys the same checks and messages as component fields. Only keys
  // that are present are applied, so a placed template keeps what its own file says.
  JsonFieldReader reader(json, m_errors, FieldPrefix(docPath));
  Transform& transform = object.GetTransform();
  // `value` comes in as the object's present value, and its type picks the Visit overload that
  // checks the JSON. That is why the layer is passed as an explicit std::int32_t.
  const auto apply = [&](const char* key, auto value, auto set) {
    if (!json.contains(key)) return;
    reader.Visit(key, value);
    set(value);
  };
  apply("active", object.ActiveSelf(), [&](bool v) { object.SetActive(v); });
  apply("layer", std::int32_t{object.Layer()}, [&](std::int32_t v) { object.SetLayer(v); });
  apply("position", transform.LocalPosition(), [&](const Vec3& v) { transform.SetLocalPosition(v); });
  apply("euler", transform.LocalEulerAngles(), [&](const Vec3& v) { transform.SetLocalEulerAngles(v); });
  apply("scale", transform.LocalScale(), [&](const Vec3& v) { transform.SetLocalScale(v); });
}

void DocumentReader::ReadComponents(const Json& list, SceneObject& object, const std::string& docPath) {
  if (!list.is_array()) {
    Error(docPath, "\"components\" must be a list, found " + TypeOfJson(list));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    const std::string slot = "components[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      Error(docPath,
            slot + ": expected a component {\"kind\": \"Name\", fields...}, found " + TypeOfJson(entry));
      // A bad entry is reported and skipped; the indices of later entries still match their places
      // in the document.
      continue;
    }
    const auto kind = entry.find("kind");
    if (kind == entry.end() || !kind->is_string()) {
      Error(docPath, slot + ": a component needs \"kind\": \"Name\"" +
                         (kind == entry.end() ? std::string() : ", found " + TypeOfJson(*kind)));
      continue;
    }
    const std::string kindName = kind->get<std::string>();
    std::unique_ptr<Component> component = ComponentRegistry::Create(kindName);
    if (component == nullptr) {
      Error(docPath, slot + ": unknown component kind '" + kindName + "'");
      continue;
    }
    // Attached before its fields are read, so the object owns the component while references into
    // it are being deferred. It stays attached even if a field has an error.
    Component& added = object.AddComponent(std::move(component));
    Json fields = entry;
    // Removed from a copy of the entry, because "kind" is not a field of the component and would
    // otherwise count as an unknown key.
    fields.erase("kind");
    ReadFields(added, fields, JoinPath(docPath, kindName));
  }
}

// Changes fields of components the placed object already has; it adds no components. Each entry
// that finds no target is reported and the others still apply.
void DocumentReader::ReadOverrides(const Json& overrides, SceneObject& object, const std::string& docPath) {
  if (!overrides.is_object()) {
    Error(docPath, "\"override\" must be an object of {\"Kind\": {fields}}, found " + TypeOfJson(overrides));
    return;
  }
  for (const auto& item : overrides.items()) {
    const std::string& key = item.key();
    if (IsComment(key)) continue;
    // "Kind" is a component of the placed root, "Path/Below/Root/Kind" one further down.
    const auto slash = key.rfind('/');
    // Split at the last slash: "Arm/Hand/Grip" gives the path "Arm/Hand" and the kind "Grip". A
    // key without a slash gives an empty path, which means the placed object.
    const std::string path = slash == std::string::npos ? std::string() : key.substr(0, slash);
    const std::string kind = slash == std::string::npos ? key : key.substr(slash + 1);
    SceneObject* target = path.empty() ? &object : object.FindChild(path);
    if (target == nullptr) {
      Error(docPath, "override '" + key + "': the template has no object at '" + path + "'");
      continue;
    }
    Component* component = nullptr;
    // The first component of the kind is taken, so a second one of the same kind on that object
    // cannot be addressed.
    for (const auto& c : target->Components()) {
      if (ComponentRegistry::KindOf(*c) == kind) {
        component = c.get();
        break;
      }
    }
    if (component == nullptr) {
      Error(docPath,
            "override '" + key + "': the template has no component '" + kind + "' at " + Quoted(path));
      continue;
    }
    // References read here are deferred in this document's reader, so their paths start from the
    // document that places the template and not from the template's root.
    ReadFields(*component, item.value(), JoinPath(docPath, key));
  }
}

// Shared by new components and overrides. Passing `this` makes the reader hand references to
// Defer. Unknown keys can be checked only after Reflect, whose visits tell which keys the
// component has.
void DocumentReader::ReadFields(Component& component, const Json& fields, const std::string& docPath) {
  JsonFieldReader reader(fields, m_errors, FieldPrefix(docPath), this);
  component.Reflect(reader);
  reader.CheckUnknownKeys();
}

// Gives the shared prototype of a template, which the caller must clone and not change. The search
// goes from the files now open, to the library, to the templates kept by this load, and last to
// the asset source. Null means an error has been added.
const SceneObject* DocumentReader::NestedTemplate(const std::string& assetPath, const std::string& docPath) {
  const std::filesystem::path file = AssetFile(assetPath);
  const std::string key = TemplateLibrary::KeyOf(file);
  const auto& keys = m_context.loadingKeys;
  // Must come before the loading below, or a template that places itself, directly or through
  // others, would recurse without end. If A places B and B places A, the open files are A and B,
  // the match is at index 0 and the message reads "A -> B -> A". Files opened before the loop
  // begins are left out of the chain.
  if (const auto open = std::find(keys.begin(), keys.end(), key); open != keys.end()) {
    std::string chain;
    for (auto i = static_cast<std::size_t>(open - keys.begin()); i < keys.size(); ++i) {
      chain += m_context.loadingLabels[i] + " -> ";
    }
    chain += file.filename().string();
    Error(docPath, "template '" + assetPath + "' places itself: " + chain);
    return nullptr;
  }
  if (m_context.library != nullptr) {
    if (const SceneObject* known = m_context.library->Find(key)) return known;
  }
  if (const auto it = m_context.ownTemplates.find(key); it != m_context.ownTemplates.end())
    return it->second.get();

  if (!AssetFileExists(file)) {
    Error(docPath, "no template at '" + assetPath + "' (" + file.string() + ")");
    return nullptr;
  }
  // Errors inside the nested file go to the same list under that file's label; the error added
  // below tells where it was placed. A failed template is not kept, so another placement tries it
  // again.
  std::unique_ptr<SceneObject> prototype = LoadTemplateIn(file, m_errors, m_context);
  if (prototype == nullptr) {
    Error(docPath, "template '" + assetPath + "' could not be loaded");
    return nullptr;
  }
  // A template is stored only after it has loaded without errors, so later placements clone a
  // complete tree with its references resolved.
  if (m_context.library != nullptr) return &m_context.library->Store(key, std::move(prototype));
  // Elements of a std::map do not move when others are added, and the tree itself is on the heap,
  // so this pointer holds as long as the context does.
  return m_context.ownTemplates.emplace(key, std::move(prototype)).first->second.get();
}

// Fills in each deferred handle or adds an error at its field path. One reference that fails does
// not keep the rest from being resolved.
void DocumentReader::Resolve(const std::function<SceneObject*(const std::string&)>& find) {
  for (const Deferred& d : m_deferred) {
    SceneObject* target = find(d.path);
    if (target == nullptr) {
      m_errors.push_back({d.fieldPath, "no object at '" + d.path + "'"});
      continue;
    }
    if (!d.kind.isComponent) {
      *d.ref = target->SelfHandle();
      continue;
    }
    // Needed for the messages only; the matching goes by kind name or by `accepts`.
    const std::string wanted = TypeDisplayName(d.kind.typeName);
    Component* found = nullptr;
    for (const auto& c : target->Components()) {
      // With a kind name in the document the first component of that kind is taken, and its type
      // is checked further down. Without one, the first component that the field accepts is taken.
      const bool match = d.component ? ComponentRegistry::KindOf(*c) == *d.component : d.kind.accepts(*c);
      if (match) {
        found = c.get();
        break;
      }
    }
    if (found == nullptr) {
      m_errors.push_back({d.fieldPath, Quoted(d.path) + " has no component " +
                                           (d.component ? "'" + *d.component + "'" : "of type " + wanted)});
      continue;
    }
    // Can fail only for a component chosen by its kind name, since the other way of choosing has
    // tested `accepts` already. That is why `d.component` can be read here without a check.
    if (!d.kind.accepts(*found)) {
      m_errors.push_back(
          {d.fieldPath, "component '" + *d.component + "' at " + Quoted(d.path) + " is not a " + wanted});
      continue;
    }
    *d.ref = found->SelfHandle();
  }
  // The stored addresses are dropped once used, so none outlasts the tree it points into.
  m_deferred.clear();
}

std::string LabelOf(const std::filesystem::path& file) {
  return file.filename().string();
}

std::unique_ptr<SceneObject> LoadTemplateJson(const std::filesystem::path& file, const Json& json,
                                              std::vector<FieldError>& errors, LoadContext& context) {
  const std::string label = LabelOf(file);
  // The caller's list may already hold errors from elsewhere, so success is judged by whether it
  // grew and not by whether it is empty.
  const std::size_t errorsBefore = errors.size();
  // The file counts as open while its objects are read, which is what NestedTemplate checks
  // against. No return lies between the pushes and the pops, so a failed read leaves both lists as
  // they were.
  context.loadingKeys.push_back(TemplateLibrary::KeyOf(file));
  context.loadingLabels.push_back(label);
  DocumentReader reader(context, label, errors);
  std::unique_ptr<SceneObject> root = reader.ReadObject(json, "", "", true);
  // Done before anyone clones this template, so its inner references are real handles that
  // CloneTree can point at the objects of each copy.
  if (root) reader.ResolveInTemplate(*root);
  context.loadingKeys.pop_back();
  context.loadingLabels.pop_back();

  // Any new error, nested files included, discards the whole tree; the errors stay with the
  // caller.
  if (errors.size() != errorsBefore) return nullptr;
  return root;
}

std::unique_ptr<SceneObject> LoadTemplateIn(const std::filesystem::path& file,
                                            std::vector<FieldError>& errors, LoadContext& context) {
  std::optional<Json> json = ReadDocumentJson(file, LabelOf(file), errors);
  if (!json) return nullptr;
  return LoadTemplateJson(file, *json, errors, context);
}

// One reader serves all the objects of the scene, so that references can cross from one root to
// another.
std::optional<SceneDocument> LoadSceneJson(const std::filesystem::path& file, const Json& json,
                                           std::vector<FieldError>& errors, TemplateLibrary* library) {
  const std::string label = LabelOf(file);
  const std::size_t errorsBefore = errors.size();
  if (!json.is_object()) {
    errors.push_back(
        {label, "expected a scene {\"name\": ..., \"objects\": [...]}, found " + TypeOfJson(json)});
    return std::nullopt;
  }

  LoadContext context;
  context.library = library;
  DocumentReader reader(context, label, errors);
  SceneDocument scene;
  // The file name without its extension stands in when the document gives no usable name:
  // "Level_01.json" gives "Level_01".
  scene.name = file.stem().string();
  for (const auto& item : json.items()) {
    const std::string& key = item.key();
    if (IsComment(key)) continue;
    if (key == "name") {
      if (item.value().is_string()) {
        scene.name = item.value().get<std::string>();
      } else {
        reader.Error("name", "expected a text, found " + TypeOfJson(item.value()));
      }
    } else if (key == "objects") {
      if (!item.value().is_array()) {
        reader.Error("objects", "expected a list of objects, found " + TypeOfJson(item.value()));
        continue;
      }
      for (std::size_t i = 0; i < item.value().size(); ++i) {
        // The parent path is empty, so an object's path begins with its root's name, in the form
        // ResolveInScene takes.
        auto root = reader.ReadObject(item.value()[i], "", "objects[" + std::to_string(i) + "]", false);
        if (root) scene.roots.push_back(std::move(root));
      }
    } else {
      reader.Error("", "unknown key '" + key + "'");
    }
  }
  // Waits until all the keys are read, as an object may refer to a root further down the list.
  // Moving the roots into the vector moved just their pointers, so the deferred addresses still
  // hold.
  reader.ResolveInScene(scene.roots);
  if (errors.size() != errorsBefore) return std::nullopt;
  return scene;
}

}  // namespace

// An absolute path is used as it is. "Assets/Levels/a.json" and "Levels/a.json" name the same file
// under the assets directory, because the prefix is cut off before joining and so is not doubled.
std::filesystem::path AssetFile(std::string_view assetPath) {
  std::filesystem::path path{std::string(assetPath)};
  if (path.is_absolute()) return path;
  constexpr std::string_view AssetsPrefix = "Assets/";
  if (assetPath.starts_with(AssetsPrefix)) {
    return Paths::AssetsDir() / std::string(assetPath.substr(AssetsPrefix.size()));
  }
  return Paths::AssetsDir() / path;
}

std::unique_ptr<SceneObject> LoadTemplateDocument(const std::filesystem::path& file,
                                                  std::vector<FieldError>& errors, TemplateLibrary* library) {
  // Each outer load has a context of its own. Without a library the nested prototypes are freed
  // when this returns, which the result survives because it holds clones of them.
  LoadContext context;
  context.library = library;
  return LoadTemplateIn(file, errors, context);
}

// The text is parsed as given and `file` is not read. It still supplies the label for errors and
// the key by which a template that places itself is found.
std::unique_ptr<SceneObject> LoadTemplateText(const std::filesystem::path& file, std::string_view text,
                                              std::vector<FieldError>& errors, TemplateLibrary* library) {
  std::optional<Json> json = ParseDocumentJson(text, LabelOf(file), errors);
  if (!json) return nullptr;
  LoadContext context;
  context.library = library;
  return LoadTemplateJson(file, *json, errors, context);
}

std::optional<SceneDocument> LoadSceneObjects(const std::filesystem::path& file,
                                              std::vector<FieldError>& errors, TemplateLibrary* library) {
  std::optional<Json> json = ReadDocumentJson(file, LabelOf(file), errors);
  if (!json) return std::nullopt;
  return LoadSceneJson(file, *json, errors, library);
}

std::optional<SceneDocument> LoadSceneText(const std::filesystem::path& file, std::string_view text,
                                           std::vector<FieldError>& errors, TemplateLibrary* library) {
  std::optional<Json> json = ParseDocumentJson(text, LabelOf(file), errors);
  if (!json) return std::nullopt;
  return LoadSceneJson(file, *json, errors, library);
}

Scene* LoadSceneDocument(World& world, const std::filesystem::path& file, TemplateLibrary* library) {
  std::vector<FieldError> errors;
  std::optional<SceneDocument> document = LoadSceneObjects(file, errors, library);
  if (!document) {
    // The world has not been touched yet, so a document that fails leaves no half-made scene
    // behind.
    LogDocumentErrors(errors);
    return nullptr;
  }
  Scene& scene = world.CreateScene(document->name);
  // The scene takes over the finished trees in one call, in document order.
  scene.AddRoots(std::move(document->roots));
  return &scene;
}

namespace {

// Writes values that differ from the plain ones and leaves the rest out, as ReadHeader passes over
// keys that are absent. A placed template is written out in full, since objects do not record
// which template they came from here. `root` goes down the recursion unchanged, so each
// component's writer gets the top of the tree.
Json WriteObject(const SceneObject& object, const SceneObject& root) {
  // Header values go through a field writer too, so numbers are written the same way as fields.
  JsonFieldWriter header;
  // A copy, because Visit takes its value by non-const reference even when it writes; the header
  // values below are copied for the same reason.
  std::string name = object.Name();
  header.Visit("name", name);
  if (!object.ActiveSelf()) {
    bool active = false;
    header.Visit("active", active);
  }
  if (object.Layer() != 0) {
    std::int32_t layer = object.Layer();
    header.Visit("layer", layer);
  }
  const Transform& transform = object.GetTransform();
  if (!(transform.LocalPosition() == Vec3::Zero())) {
    Vec3 position = transform.LocalPosition();
    header.Visit("position", position);
  }
  // Compared as a quaternion but written as Euler angles, the form the "euler" key is read in.
  if (!(transform.LocalRotation() == Quat::Identity())) {
    Vec3 euler = transform.LocalEulerAngles();
    header.Visit("euler", euler);
  }
  if (!(transform.LocalScale() == Vec3::One())) {
    Vec3 scale = transform.LocalScale();
    header.Visit("scale", scale);
  }
  Json out = header.Result();

  if (!object.Components().empty()) {
    Json components = Json::array();
    for (const auto& component : object.Components()) {
      const Component& written = *component;
      JsonFieldWriter writer(&root);
      component->Reflect(writer);
      Json entry = writer.Result();
      const std::string_view kind = ComponentRegistry::KindOf(*component);
      // The marked type name is for a person to read. It is not a registered name, so loading the
      // result reports an unknown component kind.
      entry["kind"] =
          kind.empty() ? TypeDisplayName(typeid(written)) + " (not registered)" : std::string(kind);
      // A comment key: shown for inspection, ignored when the document is read back.
      if (!component->Enabled()) entry["_enabled"] = false;
      components.push_back(std::move(entry));
    }
    out["components"] = std::move(components);
  }
  if (!object.Children().empty()) {
    Json children = Json::array();
    for (const auto& child : object.Children()) children.push_back(WriteObject(*child, root));
    out["children"] = std::move(children);
  }
  return out;
}

}  // namespace

// The same object is both where writing starts and the top of the tree given to the field writers.
Json WriteTree(const SceneObject& root) {
  return WriteObject(root, root);
}

void LogDocumentErrors(const std::vector<FieldError>& errors) {
  for (const FieldError& error : errors) Log::Error(FormatFieldError(error));
}

}  // namespace engine
