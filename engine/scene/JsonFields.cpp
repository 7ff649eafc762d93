/*
 * Moves named field values between JSON and typed C++ fields, in both directions. The reader walks
 * a document with a stack of frames: a visit takes its name, or the next element of a list, from
 * the top frame, checks its type and leaves the field alone when the value is absent or does not
 * fit. Problems are collected as errors with a path, so one read can report several of them. The
 * writer keeps a stack too, building a record or list on top and folding it into the one below
 * when it ends. Begin and End calls must pair up, and CheckUnknownKeys belongs after the last
 * visit of the outermost fields.
 */
#include "engine/scene/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/Curve.h"
#include "engine/core/HtmlColor.h"
#include "engine/core/Math.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// How a value shows up in a message: "the text \"abc\"", "the number 3.5", "an object".
std::string Describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::string:
      return "the text \"" + value.get<std::string>() + "\"";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + value.dump();
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list of " + std::to_string(value.size());
    default:
      return "a value of type " + std::string(value.type_name());
  }
}

// Builds the one wording shared by the type errors: for a 3.5 where an integer belongs it gives
// "expected an integer, found the number 3.5".
std::string Expected(std::string_view what, const Json& found) {
  return "expected " + std::string(what) + ", found " + Describe(found);
}

// An integer within [lo, hi]; a number written with a zero fraction ("3.0") counts as one.
std::optional<std::string> ToInteger(const Json& value, std::int64_t lo, std::int64_t hi, std::int64_t& out,
                                     std::string_view bits) {
  // Quotes the number as JSON prints it, so a value too large for any C++ integer type still
  // appears in the message.
  const auto outOfRange = [&] {
    return "the number " + value.dump() + " is out of range for a " + std::string(bits) + "-bit integer";
  };
  // Unsigned must be tested first: is_number_integer is also true for unsigned values, and reading
  // 18446744073709551615 as a signed 64-bit number would wrap it to -1 and pass the range check.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // Only the upper bound is tested, since an unsigned value cannot lie below the negative `lo`
    // that both callers pass.
    if (u > static_cast<std::uint64_t>(hi)) return outOfRange();
    out = static_cast<std::int64_t>(u);
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    const auto i = value.get<std::int64_t>();
    if (i < lo || i > hi) return outOfRange();
    out = i;
    return std::nullopt;
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // A fraction is a type error and not a range error: 3.5 floors to 3 and is refused here, while
    // 3.0 equals its floor and goes on to the range test.
    if (!std::isfinite(d) || std::floor(d) != d) return Expected("an integer", value);
    // 2^63 is exactly representable; anything at or above it does not fit an int64.
    if (d < static_cast<double>(lo) || d >= 9223372036854775808.0 || d > static_cast<double>(hi)) {
      return outOfRange();
    }
    // The cast is exact and defined only because the value is by now known to be whole and within
    // int64.
    out = static_cast<std::int64_t>(d);
    return std::nullopt;
  }
  return Expected("an integer", value);
}

// Writes `out` only on success, so a caller may pass its live field directly and keep the old
// value on an error. Integers are accepted as well as decimals.
std::optional<std::string> ToFloat(const Json& value, float& out) {
  if (!value.is_number()) return Expected("a number", value);
  const double d = value.get<double>();
  // The range is checked before the cast because converting a double beyond the float range is
  // undefined behaviour. 1e39, for example, is refused, as the largest float is about 3.4e38.
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    return "the number " + value.dump() + " is out of range for a float";
  }
  out = static_cast<float>(d);
  return std::nullopt;
}

// A list of numbers whose length is one of `sizes`; the numbers land in `out`. A bad element
// names itself in `elementPath` ("[1]").
std::optional<std::string> ToFloats(const Json& value, std::initializer_list<std::size_t> sizes,
                                    std::string_view what, float* out, std::size_t& count,
                                    std::string& elementPath) {
  // The length check also protects `out`, which must have room for the largest entry of `sizes`.
  // Nothing is written to it when the length is wrong.
  if (!value.is_array() || std::find(sizes.begin(), sizes.end(), value.size()) == sizes.end()) {
    return Expected(what, value);
  }
  count = value.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Elements before a bad one have already been stored, so callers pass a scratch array and copy
    // it into the field only when the whole list was read.
    if (auto error = ToFloat(value[i], out[i])) {
      elementPath = "[" + std::to_string(i) + "]";
      return error;
    }
  }
  return std::nullopt;
}

// Floats are written in their shortest exact decimal form, so 0.1f reads as 0.1 and not as
// 0.10000000149011612, and reading the text back gives the same float.
Json FloatJson(float value) {
  // JSON has no form for NaN or infinity, so both become null.
  if (!std::isfinite(value)) return nullptr;
  char buffer[32];
  // Called without a precision, to_chars gives the fewest digits that still identify this float.
  // That is far below 32 characters, which leaves room for the terminator strtod needs.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  *result.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

// Keys this accepts are passed over by the unknown-key checks. An empty key is not a comment and
// is reported like any other unknown one.
bool IsComment(const std::string& key) {
  return !key.empty() && key[0] == '_';
}

// The path of `target` below `root` ("" for the root itself), or its full path from the top of
// its tree when `root` is null; nothing when `root` is given and `target` is not below it.
std::optional<std::string> PathBelow(const SceneObject& target, const SceneObject* root) {
  // Collected from the target upwards, so the names come out in reverse and are joined from the
  // back. For C in A/B/C with root A the chain is [C, B] and the path "B/C".
  std::vector<const SceneObject*> chain;
  // With a null `root` the walk ends when the parent of the topmost object is null, so a path is
  // always found. With a root given, reaching null means the root was never met and the target
  // lies outside it.
  for (const SceneObject* o = &target; o != root; o = o->Parent()) {
    if (o == nullptr) return std::nullopt;
    chain.push_back(o);
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->Name();
  }
  return path;
}

}  // namespace

std::string FormatFieldError(const FieldError& error) {
  return error.path + ": " + error.message;
}

// Puts one error on each line with no newline at the end; an empty list gives an empty text.
std::string FormatFieldErrors(const std::vector<FieldError>& errors) {
  std::string text;
  for (const FieldError& error : errors) {
    if (!text.empty()) text += "\n";
    text += FormatFieldError(error);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Reading

struct JsonFieldReader::Frame {
  // Points into the caller's document, as do the seen keys, so that document must stay alive and
  // unchanged while the reader is in use.
  const Json* value = nullptr;               // the object or list being read; null while skipping
  std::string path;                          // relative to the prefix: "", "Game", "KillScore[2]"
  std::size_t nextIndex = 0;                 // the next element of a list
  std::vector<const std::string*> seenKeys;  // keys of an object that some field read
};

// The outcome of one lookup. The path is filled in only when a value was found.
struct JsonFieldReader::Found {
  const Json* value = nullptr;  // null: absent (or skipping), keep the current value
  std::string path;
};

JsonFieldReader::JsonFieldReader(const Json& fields, std::vector<FieldError>& errors, std::string pathPrefix,
                                 RefResolver* resolver)
    : m_errors(errors), m_pathPrefix(std::move(pathPrefix)), m_resolver(resolver) {
  // The outermost frame is pushed even when `fields` is not an object. Its null value then makes
  // every visit a no-op, so the caller gets one error and not one for each field.
  Frame root;
  if (fields.is_object()) {
    root.value = &fields;
  } else {
    Fail("", Expected("an object of fields", fields));
  }
  m_stack.push_back(std::move(root));
}

JsonFieldReader::~JsonFieldReader() = default;

std::string JsonFieldReader::FullPath(const std::string& relativePath) const {
  // An empty relative path means the outermost value itself, which the prefix alone names; with no
  // prefix the relative path stands alone.
  if (relativePath.empty()) return m_pathPrefix;
  if (m_pathPrefix.empty()) return relativePath;
  // A prefix that ends a file name ("GlobalSettings.json:") is followed by a space; an object or
  // component path ("Wall_1/Entity_Wall") by the field after a dot.
  return m_pathPrefix + (m_pathPrefix.back() == ':' ? " " : ".") + relativePath;
}

// Records the error and returns, leaving the reader usable, so the visits that follow still run
// and can add errors of their own.
void JsonFieldReader::Fail(const std::string& relativePath, std::string message) {
  m_errors.push_back({FullPath(relativePath), std::move(message)});
}

// The single way from a visit to its value. It has side effects: in a list it moves to the next
// element, in an object it marks the key as known. It must therefore run exactly once per visit.
JsonFieldReader::Found JsonFieldReader::Lookup(std::string_view name) {
  Frame& frame = m_stack.back();
  if (frame.value == nullptr) return {};
  if (frame.value->is_array()) {
    // The name is ignored inside a list and the order of visits decides. The index grows even past
    // the end, where the element simply keeps its value.
    const std::size_t index = frame.nextIndex++;
    if (index >= frame.value->size()) return {};
    return {&(*frame.value)[index], frame.path + "[" + std::to_string(index) + "]"};
  }
  const auto it = frame.value->find(name);
  if (it == frame.value->end()) return {};
  // The key is marked before its type is checked, so a field with a wrong value gives a type error
  // but is not reported as unknown too.
  frame.seenKeys.push_back(&it.key());
  std::string path = frame.path.empty() ? std::string(name) : frame.path + "." + std::string(name);
  return {&*it, std::move(path)};
}

// The pattern the other visits follow: no value found means keep the current one, a wrong type
// means report and keep it, and only a fitting value is stored.
void JsonFieldReader::Visit(std::string_view name, bool& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  if (!f.value->is_boolean()) return Fail(f.path, Expected("true or false", *f.value));
  value = f.value->get<bool>();
}

void JsonFieldReader::Visit(std::string_view name, std::int32_t& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  // Read through a 64-bit temporary, so that 3000000000 is seen as out of range for 32 bits and
  // not cut down to a wrong value.
  std::int64_t wide = 0;
  if (auto error = ToInteger(*f.value, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), wide, "32")) {
    return Fail(f.path, std::move(*error));
  }
  value = static_cast<std::int32_t>(wide);
}

void JsonFieldReader::Visit(std::string_view name, std::int64_t& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  std::int64_t wide = 0;
  if (auto error = ToInteger(*f.value, std::numeric_limits<std::int64_t>::min(),
                             std::numeric_limits<std::int64_t>::max(), wide, "64")) {
    return Fail(f.path, std::move(*error));
  }
  value = wide;
}

void JsonFieldReader::Visit(std::string_view name, float& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  // No temporary is needed here, since ToFloat leaves the field untouched on failure.
  if (auto error = ToFloat(*f.value, value)) Fail(f.path, std::move(*error));
}

void JsonFieldReader::Visit(std::string_view name, double& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  if (!f.value->is_number()) return Fail(f.path, Expected("a number", *f.value));
  value = f.value->get<double>();
}

void JsonFieldReader::Visit(std::string_view name, std::string& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  if (!f.value->is_string()) return Fail(f.path, Expected("a text", *f.value));
  value = f.value->get<std::string>();
}

void JsonFieldReader::Visit(std::string_view name, Vec2& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  float v[2];
  std::size_t count = 0;
  std::string element;
  // The failing element's index is joined to the field's path, giving for example "offset[1]".
  // When the list itself is wrong, `element` is empty and the path names the field.
  if (auto error = ToFloats(*f.value, {2}, "a list of 2 numbers [x, y]", v, count, element)) {
    return Fail(f.path + element, std::move(*error));
  }
  value = {v[0], v[1]};
}

void JsonFieldReader::Visit(std::string_view name, Vec3& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  float v[3];
  std::size_t count = 0;
  std::string element;
  if (auto error = ToFloats(*f.value, {3}, "a list of 3 numbers [x, y, z]", v, count, element)) {
    return Fail(f.path + element, std::move(*error));
  }
  value = {v[0], v[1], v[2]};
}

void JsonFieldReader::Visit(std::string_view name, Quat& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  float v[4];
  std::size_t count = 0;
  std::string element;
  if (auto error = ToFloats(*f.value, {3, 4}, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]", v,
                            count, element)) {
    return Fail(f.path + element, std::move(*error));
  }
  // The length of the list selects its meaning: three numbers are Euler angles, four are a
  // quaternion with w last.
  if (count == 3) {
    value = Quat::FromEuler({v[0], v[1], v[2]});
    return;
  }
  // A quaternion that is not of unit length would scale what it rotates. One that already is
  // (as the writer gives) is kept bit for bit, so a written rotation reads back exactly.
  const Quat q{v[0], v[1], v[2], v[3]};
  // The comparison uses the squared length, which avoids a square root. [0, 0, 0, 2] gives 4, far
  // from 1, and is normalized, while float rounding in a unit quaternion stays within the
  // tolerance.
  const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  value = std::fabs(lengthSquared - 1.0f) < 1e-5f ? q : q.Normalized();
}

void JsonFieldReader::Visit(std::string_view name, Color& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  if (f.value->is_string()) {
    // Parsed into a local, so a malformed text cannot leave the field half changed.
    Color parsed;
    if (!TryParseHtmlColor(f.value->get<std::string>(), parsed)) {
      return Fail(f.path, Expected("an HTML colour \"#RRGGBB\" or \"#RRGGBBAA\"", *f.value));
    }
    value = parsed;
    return;
  }
  // Alpha starts at 1 and is overwritten only by a fourth number, so [1, 0, 0] reads as opaque
  // red.
  float v[4] = {0, 0, 0, 1};
  std::size_t count = 0;
  std::string element;
  if (auto error = ToFloats(*f.value, {3, 4}, "a colour [r, g, b(, a)] or an HTML colour \"#RRGGBB\"", v,
                            count, element)) {
    return Fail(f.path + element, std::move(*error));
  }
  value = {v[0], v[1], v[2], v[3]};
}

void JsonFieldReader::Visit(std::string_view name, Curve& value) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  if (!f.value->is_array()) {
    return Fail(f.path, Expected("a list of keys {\"time\", \"value\", \"in\", \"out\"}", *f.value));
  }
  std::vector<Keyframe> keys;
  keys.reserve(f.value->size());
  // Errors do not end the loop, so all the bad keys of a curve are reported in one read, but a
  // single one keeps the old curve whole.
  bool ok = true;
  for (std::size_t i = 0; i < f.value->size(); ++i) {
    const Json& key = (*f.value)[i];
    const std::string keyPath = f.path + "[" + std::to_string(i) + "]";
    if (!key.is_object()) {
      Fail(keyPath, Expected("a key {\"time\", \"value\", \"in\", \"out\"}", key));
      ok = false;
      continue;
    }
    Keyframe frame;
    // Ties each part name to its member in this key's frame. The same table serves to read the
    // parts and to recognise unknown ones, so a new part has to be added only here and in the
    // messages.
    const std::pair<const char*, float*> parts[] = {
        {"time", &frame.time}, {"value", &frame.value}, {"in", &frame.inTangent}, {"out", &frame.outTangent}};
    for (const auto& [part, target] : parts) {
      const auto it = key.find(part);
      if (it == key.end()) continue;  // an absent part is 0
      if (auto error = ToFloat(*it, *target)) {
        Fail(keyPath + "." + part, std::move(*error));
        ok = false;
      }
    }
    // Nested curve keys never get a Frame of their own, so ReportUnknownKeys does not see them and
    // their unknown parts are looked for here.
    for (const auto& item : key.items()) {
      const bool known = std::any_of(std::begin(parts), std::end(parts),
                                     [&](const auto& p) { return item.key() == p.first; });
      if (!known && !IsComment(item.key())) {
        Fail(keyPath + "." + item.key(), "unknown part of a curve key (expected time, value, in, out)");
        ok = false;
      }
    }
    keys.push_back(frame);
  }
  // An empty list counts as valid and gives the curve no keys. Keys are passed on in document
  // order.
  if (ok) value.SetKeys(std::move(keys));
}

// Checks only the shape of a reference, not whether its target exists. The target may not have
// been built yet, so finding it is left to the resolver.
void JsonFieldReader::VisitRef(std::string_view name, HandleBase& ref, const RefKind& kind) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return;
  // An explicit null empties the reference, whereas leaving the key out keeps the one already
  // there.
  if (f.value->is_null()) {
    ref = HandleBase{};
    return;
  }
  const char* shape = kind.isComponent
                          ? "a reference {\"ref\": \"Path/From/Root\", \"component\": \"Kind\"} or null"
                          : "a reference {\"ref\": \"Path/From/Root\"} or null";
  if (!f.value->is_object()) return Fail(f.path, Expected(shape, *f.value));
  const auto path = f.value->find("ref");
  // "ref" is required, so the {"outside": path} form the writer uses for targets beyond its root
  // fails here. An empty path text is accepted, since it can name the root.
  if (path == f.value->end() || !path->is_string()) {
    return Fail(f.path, path == f.value->end() ? std::string("a reference needs \"ref\": \"Path/From/Root\"")
                                               : Expected("a path text in \"ref\"", *path));
  }
  // A strict check of the remaining keys: a misspelt "component" is an error here and is not
  // silently dropped.
  for (const auto& item : f.value->items()) {
    if (item.key() == "ref" || IsComment(item.key())) continue;
    if (item.key() == "component") {
      if (!kind.isComponent) return Fail(f.path, "a reference to an object takes no \"component\"");
      if (!item.value().is_string())
        return Fail(f.path, Expected("a kind name in \"component\"", item.value()));
      continue;
    }
    return Fail(f.path, "unknown key '" + item.key() + "' in a reference (expected ref, component)");
  }
  if (m_resolver == nullptr)
    return Fail(f.path, "a reference can only be read inside a scene or template document");
  // The full path goes along because resolving happens later, when this reader's frames can no
  // longer tell where the reference stood.
  m_resolver->Defer(ref, kind, *f.value, FullPath(f.path));
}

// False means that no frame was pushed: the caller must then skip both the record's fields and
// EndRecord, or EndRecord would pop the enclosing frame.
bool JsonFieldReader::BeginRecord(std::string_view name) {
  const Found f = Lookup(name);
  if (f.value == nullptr) return false;
  if (!f.value->is_object()) {
    Fail(f.path, Expected("an object of fields", *f.value));
    return false;
  }
  Frame frame;
  frame.value = f.value;
  frame.path = f.path;
  m_stack.push_back(std::move(frame));
  return true;
}

void JsonFieldReader::EndRecord() {
  // Must come before the pop, which destroys the frame. By now the record's fields have been
  // visited, so a key not marked as seen belongs to none of them.
  ReportUnknownKeys(m_stack.back());
  m_stack.pop_back();
}

// Returns how many elements the caller must walk: the document's length if there is a list, else
// the `count` passed in. A field of 3 elements facing a list of 5 gets 5, and gets 3 if the key is
// absent. Unlike BeginRecord it pushes a frame in every case, so EndArray must always follow.
std::size_t JsonFieldReader::BeginArray(std::string_view name, std::size_t count) {
  const Found f = Lookup(name);
  Frame frame;
  frame.path = f.path;
  if (f.value != nullptr) {
    if (f.value->is_array()) {
      frame.value = f.value;
      count = f.value->size();
    } else {
      Fail(f.path, Expected("a list", *f.value));
    }
  }
  // An absent or wrong list keeps its elements: the caller still walks them, and the null
  // frame makes every one of those visits leave its element alone.
  m_stack.push_back(std::move(frame));
  return count;
}

void JsonFieldReader::EndArray() {
  // List elements have no keys, so there is nothing unknown to report before the pop.
  m_stack.pop_back();
}

// Lets the caller refuse a value that has the right JSON type but is not acceptable to it. Only
// the error is recorded; a value already stored in the field is not put back.
void JsonFieldReader::Reject(std::string_view name, std::string_view message) {
  const Frame& frame = m_stack.back();
  // In a skipped record or list the values did not come from the document, so there is no place in
  // it to blame.
  if (frame.value == nullptr) return;
  std::string path;
  if (frame.value->is_array()) {
    // An element just visited under the empty name: the list's latest index.
    path = frame.path + "[" + std::to_string(frame.nextIndex == 0 ? 0 : frame.nextIndex - 1) + "]";
  } else {
    path = frame.path.empty() ? std::string(name) : frame.path + "." + std::string(name);
  }
  Fail(path, std::string(message));
}

void JsonFieldReader::ReportUnknownKeys(const Frame& frame) {
  if (frame.value == nullptr || !frame.value->is_object()) return;
  for (auto it = frame.value->begin(); it != frame.value->end(); ++it) {
    const std::string& key = it.key();
    if (IsComment(key)) continue;
    // Compares addresses, not text. This works because Lookup stored the address of this very key
    // inside the same object.
    if (std::find(frame.seenKeys.begin(), frame.seenKeys.end(), &key) != frame.seenKeys.end()) continue;
    Fail(frame.path.empty() ? key : frame.path + "." + key, "unknown field");
  }
}

void JsonFieldReader::CheckUnknownKeys() {
  // The outermost frame has no EndRecord, so its keys are checked by this separate call. Called
  // too early, it would report fields that are merely not visited yet.
  if (!m_stack.empty()) ReportUnknownKeys(m_stack.front());
}

// ---------------------------------------------------------------------------------------------
// Writing

struct JsonFieldWriter::Frame {
  Json value;
  std::string name;  // its field name in the frame below (unused in a list)
};

JsonFieldWriter::JsonFieldWriter(const SceneObject* root) : m_root(root) {
  // The bottom frame is the result object. It has no name because it is never folded into another
  // frame.
  m_stack.push_back({Json::object(), {}});
}

JsonFieldWriter::~JsonFieldWriter() = default;

Json JsonFieldWriter::Result() const {
  // Gives a copy of the outermost object. Records and lists still open sit in frames above it and
  // are missing from the copy, so call this after every Begin has had its End.
  return m_stack.front().value;
}

// Stores a finished value in the innermost open frame: a list appends it and ignores the name, an
// object sets the key and replaces an earlier value of the same name.
void JsonFieldWriter::Put(std::string_view name, Json value) {
  Json& top = m_stack.back().value;
  if (top.is_array()) {
    top.push_back(std::move(value));
  } else {
    top[std::string(name)] = std::move(value);
  }
}

void JsonFieldWriter::Visit(std::string_view name, bool& value) {
  Put(name, value);
}
void JsonFieldWriter::Visit(std::string_view name, std::int32_t& value) {
  Put(name, value);
}
void JsonFieldWriter::Visit(std::string_view name, std::int64_t& value) {
  Put(name, value);
}
void JsonFieldWriter::Visit(std::string_view name, float& value) {
  Put(name, FloatJson(value));
}
void JsonFieldWriter::Visit(std::string_view name, double& value) {
  Put(name, std::isfinite(value) ? Json(value) : Json(nullptr));
}
void JsonFieldWriter::Visit(std::string_view name, std::string& value) {
  Put(name, value);
}
void JsonFieldWriter::Visit(std::string_view name, Vec2& value) {
  Put(name, Json::array({FloatJson(value.x), FloatJson(value.y)}));
}
void JsonFieldWriter::Visit(std::string_view name, Vec3& value) {
  Put(name, Json::array({FloatJson(value.x), FloatJson(value.y), FloatJson(value.z)}));
}
void JsonFieldWriter::Visit(std::string_view name, Quat& value) {
  // The quaternion itself: Euler angles would not read back to the same rotation exactly.
  Put(name, Json::array({FloatJson(value.x), FloatJson(value.y), FloatJson(value.z), FloatJson(value.w)}));
}
void JsonFieldWriter::Visit(std::string_view name, Color& value) {
  // Written as four numbers with alpha included, never as HTML text, which keeps the float
  // components exact.
  Put(name, Json::array({FloatJson(value.r), FloatJson(value.g), FloatJson(value.b), FloatJson(value.a)}));
}

void JsonFieldWriter::Visit(std::string_view name, Curve& value) {
  Json keys = Json::array();
  for (const Keyframe& key : value.Keys()) {
    // Each inner pair starts with a text, so the JSON library turns this list into an object and
    // not into an array of arrays. All four parts are written, zeros included.
    keys.push_back({{"time", FloatJson(key.time)},
                    {"value", FloatJson(key.value)},
                    {"in", FloatJson(key.inTangent)},
                    {"out", FloatJson(key.outTangent)}});
  }
  Put(name, std::move(keys));
}

void JsonFieldWriter::VisitRef(std::string_view name, HandleBase& ref, const RefKind& /*kind*/) {
  // An empty handle and one whose target has been destroyed both resolve to null here. The casts
  // then give null as well, and the reference is written as null.
  Object* target = ref.Resolve();
  const auto* component = dynamic_cast<const Component*>(target);
  const SceneObject* object =
      component != nullptr ? &component->Owner() : dynamic_cast<const SceneObject*>(target);
  if (object == nullptr) return Put(name, nullptr);
  Json out = Json::object();
  // The path of the object, or of a component's owner, below the writer's root; the root itself
  // gives "". With no root set, the path runs from the top of the tree and always succeeds.
  if (const auto path = PathBelow(*object, m_root)) {
    out["ref"] = *path;
  } else {
    // A target outside the written tree has no path a document could use; it is shown for
    // inspection under another key, which a document reader rejects rather than misreads.
    out["outside"] = *PathBelow(*object, nullptr);
  }
  // The path leads only to the owning object, so a component is told apart by its kind. The key is
  // left out when the registry has no name for that kind.
  if (component != nullptr) {
    const std::string_view kindName = ComponentRegistry::KindOf(*component);
    if (!kindName.empty()) out["component"] = kindName;
  }
  Put(name, std::move(out));
}

// Always true, since the writer has nothing to skip, so EndRecord must always follow. The name is
// copied because it is needed again only at the end.
bool JsonFieldWriter::BeginRecord(std::string_view name) {
  m_stack.push_back({Json::object(), std::string(name)});
  return true;
}

void JsonFieldWriter::EndRecord() {
  // The frame is taken off the stack before Put, which writes into whatever is on top: a record
  // "Game" opened at the outermost level thus lands in the result under "Game".
  Frame done = std::move(m_stack.back());
  m_stack.pop_back();
  Put(done.name, std::move(done.value));
}

std::size_t JsonFieldWriter::BeginArray(std::string_view name, std::size_t count) {
  m_stack.push_back({Json::array(), std::string(name)});
  // The caller's own count comes back unchanged, as the field decides how many elements are
  // written.
  return count;
}

void JsonFieldWriter::EndArray() {
  // EndRecord never looks at the type of the value, so it folds a finished list into its parent
  // just as well.
  EndRecord();
}

}  // namespace engine
