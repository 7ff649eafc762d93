#pragma once

// The layer's JSON utility. Every conversion goes through one helper object that the
// application installs (the game installs its own); without one, conversions fail.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace appfw {

// Converts between text and JSON values. Parse throws on bad text: nlohmann::json::exception,
// or std::invalid_argument for nesting deeper than engine::MaxJsonDepth.
class IJsonHelper {
 public:
  virtual ~IJsonHelper() = default;
  virtual std::string ToJson(const nlohmann::json& value) = 0;
  virtual nlohmann::json Parse(std::string_view text) = 0;
};

class Json {
 public:
  // The helper is not owned; it must outlive its use. Null removes it.
  static void SetJsonHelper(IJsonHelper* helper);
  static IJsonHelper* Helper();

  // `value` as JSON text (through nlohmann's to_json for T); empty when there is no helper or
  // the value cannot be converted (logged).
  template <class T>
  static std::string ToJson(const T& value) {
    IJsonHelper* helper = Helper();
    if (helper == nullptr) return {};
    try {
      return helper->ToJson(nlohmann::json(value));
    } catch (const nlohmann::json::exception& e) {
      LogConversionError(e.what());
      return {};
    }
  }

  // `text` read as a T (through nlohmann's from_json for T). Empty when there is no helper, the
  // text is not JSON, or it does not have T's shape; `error` then says why.
  template <class T>
  static std::optional<T> ToObject(std::string_view text, std::string* error = nullptr) {
    IJsonHelper* helper = Helper();
    if (helper == nullptr) {
      if (error) *error = "no JSON helper is installed";
      return std::nullopt;
    }
    try {
      return helper->Parse(text).template get<T>();
    } catch (const std::exception& e) {
      // The library's errors, and whatever else a helper or a from_json refuses the text with.
      if (error) *error = e.what();
      return std::nullopt;
    }
  }

 private:
  static void LogConversionError(const char* what);
};

// A plain helper: compact text out, nlohmann's parser in. For tools and tests; the game installs
// its own.
class DefaultJsonHelper final : public IJsonHelper {
 public:
  std::string ToJson(const nlohmann::json& value) override;
  nlohmann::json Parse(std::string_view text) override;
};

}  // namespace appfw
