#pragma once

// Reading and writing reflected fields as JSON: an object whose keys are the field names.
//
//   std::vector<engine::FieldError> errors;
//   engine::JsonFieldReader reader(json, errors, "GlobalSettings.json: Game");
//   settings.Reflect(reader);          // absent keys keep their current values
//   reader.CheckUnknownKeys();         // keys no field read (typos) are errors too
//   if (!errors.empty()) ...           // wrong types, with the path of each field
//
// Values: bool, numbers, strings; Vec2/Vec3 as [x, y(, z)], Quat as Euler degrees [x, y, z] or
// [x, y, z, w], Color as [r, g, b(, a)] or an HTML text "#RRGGBB"; Curve as a list of keys
// [{"time":..,"value":..,"in":..,"out":..}]; records as objects; sequences as arrays;
// references as {"ref": "Path/From/Root", "component": "Kind"}, or null for none. Keys that start
// with "_" are comments and never an error.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflect.h"

namespace engine {

struct FieldError {
  std::string path;     // "Level_01.prefab: Wall_1/Entity_Wall.pieces[2]"
  std::string message;  // what was wrong
};

// "path: message", as logged.
std::string FormatFieldError(const FieldError& error);
// Every error formatted, one per line.
std::string FormatFieldErrors(const std::vector<FieldError>& errors);

// Resolves reference paths while a document is read; the document loader provides it.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // Records that `ref` must point at the target named by `refJson` once the document is built.
  virtual void Defer(HandleBase& ref, const RefKind& kind, const nlohmann::json& refJson,
                     std::string fieldPath) = 0;
};

class JsonFieldReader final : public FieldVisitor {
 public:
  // `errors` collects every problem; `pathPrefix` starts the path of each error. Without a
  // resolver, a reference field that the JSON sets is an error.
  JsonFieldReader(const nlohmann::json& fields, std::vector<FieldError>& errors, std::string pathPrefix,
                  RefResolver* resolver = nullptr);
  // The reader keeps a pointer into `fields`, which must outlive it.
  JsonFieldReader(nlohmann::json&& fields, std::vector<FieldError>& errors, std::string pathPrefix,
                  RefResolver* resolver = nullptr) = delete;
  ~JsonFieldReader() override;

  void Visit(std::string_view name, bool& value) override;
  void Visit(std::string_view name, std::int32_t& value) override;
  void Visit(std::string_view name, std::int64_t& value) override;
  void Visit(std::string_view name, float& value) override;
  void Visit(std::string_view name, double& value) override;
  void Visit(std::string_view name, std::string& value) override;
  void Visit(std::string_view name, Vec2& value) override;
  void Visit(std::string_view name, Vec3& value) override;
  void Visit(std::string_view name, Quat& value) override;
  void Visit(std::string_view name, Color& value) override;
  void Visit(std::string_view name, Curve& value) override;
  void VisitRef(std::string_view name, HandleBase& ref, const RefKind& kind) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  std::size_t BeginArray(std::string_view name, std::size_t count) override;
  void EndArray() override;
  void Reject(std::string_view name, std::string_view message) override;

  // Reports every key of the top-level object that no field has read, except comments. A
  // record's unknown keys are reported when the record ends; the top level has no end, so the
  // caller says when it is done.
  void CheckUnknownKeys();

 private:
  struct Frame;
  struct Found;
  Found Lookup(std::string_view name);
  std::string FullPath(const std::string& relativePath) const;
  void Fail(const std::string& relativePath, std::string message);
  void ReportUnknownKeys(const Frame& frame);

  std::vector<Frame> m_stack;
  std::vector<FieldError>& m_errors;
  std::string m_pathPrefix;
  RefResolver* m_resolver;
};

// Writes every field as JSON (references as their target's path from `root`, or null).
class JsonFieldWriter final : public FieldVisitor {
 public:
  explicit JsonFieldWriter(const SceneObject* root = nullptr);
  ~JsonFieldWriter() override;
  nlohmann::json Result() const;

  void Visit(std::string_view name, bool& value) override;
  void Visit(std::string_view name, std::int32_t& value) override;
  void Visit(std::string_view name, std::int64_t& value) override;
  void Visit(std::string_view name, float& value) override;
  void Visit(std::string_view name, double& value) override;
  void Visit(std::string_view name, std::string& value) override;
  void Visit(std::string_view name, Vec2& value) override;
  void Visit(std::string_view name, Vec3& value) override;
  void Visit(std::string_view name, Quat& value) override;
  void Visit(std::string_view name, Color& value) override;
  void Visit(std::string_view name, Curve& value) override;
  void VisitRef(std::string_view name, HandleBase& ref, const RefKind& kind) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  std::size_t BeginArray(std::string_view name, std::size_t count) override;
  void EndArray() override;

 private:
  struct Frame;
  void Put(std::string_view name, nlohmann::json value);

  std::vector<Frame> m_stack;
  const SceneObject* m_root;
};

}  // namespace engine
