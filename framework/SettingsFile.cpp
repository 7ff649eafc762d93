/*
 * Turns a settings group into bytes and back by passing visitors through its Reflect. The file
 * holds the magic bytes, format version, shape hash, group count, type name, field values and end
 * marker, in that order. Values are stored without names, so the reader must visit the same fields
 * in the same order as the writer; the shape hash, taken from the field names and kinds, is
 * compared before any field is read. Encode, Decode and ShapeSignature each use one visitor, and a
 * change to how a kind is written has to be made in both the writer and the reader.
 */
#include "framework/SettingsFile.h"

#include <bit>
#include <cstring>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"

namespace TovikFrameWork {
namespace {

constexpr std::uint8_t Magic[4] = {'B', 'G', 'S', 'F'};
// Follows the last field, so a read that ended at the wrong position is noticed.
constexpr std::uint8_t EndMarker[4] = {'B', 'G', 'S', 'E'};

// Describes every field as "name:kind;" and hashes the description (64-bit FNV-1a).
class ShapeVisitor final : public engine::FieldVisitor {
 public:
  // The cast to an unsigned byte gives the same hash whether char is signed or not. The
  // multiplication wraps modulo 2^64, as the algorithm expects.
  std::uint64_t Hash() const {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : m_text) {
      hash ^= static_cast<std::uint8_t>(c);
      hash *= 1099511628211ull;
    }
    return hash;
  }
  // For example, Add("CurLevel", "i32") appends "CurLevel:i32;".
  void Add(std::string_view name, std::string_view kind) {
    m_text.append(name);
    m_text += ':';
    m_text.append(kind);
    m_text += ';';
  }

  void Visit(std::string_view name, bool&) override { Add(name, "bool"); }
  void Visit(std::string_view name, std::int32_t&) override { Add(name, "i32"); }
  void Visit(std::string_view name, std::int64_t&) override { Add(name, "i64"); }
  void Visit(std::string_view name, float&) override { Add(name, "f32"); }
  void Visit(std::string_view name, double&) override { Add(name, "f64"); }
  void Visit(std::string_view name, std::string&) override { Add(name, "str"); }
  void Visit(std::string_view name, engine::Vec2&) override { Add(name, "vec2"); }
  void Visit(std::string_view name, engine::Vec3&) override { Add(name, "vec3"); }
  void Visit(std::string_view name, engine::Quat&) override { Add(name, "quat"); }
  void Visit(std::string_view name, engine::Color&) override { Add(name, "color"); }
  void Visit(std::string_view name, engine::Curve&) override { Add(name, "curve"); }
  void VisitRef(std::string_view name, engine::HandleBase&, const engine::RefKind&) override {
    Add(name, "ref");
  }
  // The opening "name:{;" and the closing "};" bracket the nested fields, so moving a field into
  // or out of a record changes the hash.
  bool BeginRecord(std::string_view name) override {
    Add(name, "{");
    return true;
  }
  void EndRecord() override { m_text += "};"; }
  // One element, so the element's kind (and a record's fields) become part of the shape.
  std::size_t BeginArray(std::string_view name, std::size_t) override {
    Add(name, "[");
    // The real count is ignored, so the length of a list does not affect the shape.
    return 1;
  }
  void EndArray() override { m_text += "];"; }

 private:
  std::string m_text;
};

// Appends each value to the caller's vector, which must outlive the writer. Field names are
// dropped.
class BinaryWriter final : public engine::FieldVisitor {
 public:
  explicit BinaryWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

  void Bytes(const std::uint8_t* data, std::size_t size) { m_out.insert(m_out.end(), data, data + size); }
  // Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
  void U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) m_out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  void U64(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) m_out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }
  // A byte length and then the characters, with no terminator. "GameSettings" takes 16 bytes: 4
  // for the length 12, then 12 characters.
  void Text(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }

  void Visit(std::string_view, bool& value) override { m_out.push_back(value ? 1 : 0); }
  void Visit(std::string_view, std::int32_t& value) override { U32(static_cast<std::uint32_t>(value)); }
  void Visit(std::string_view, std::int64_t& value) override { U64(static_cast<std::uint64_t>(value)); }
  void Visit(std::string_view, float& value) override { F32(value); }
  void Visit(std::string_view, double& value) override { U64(std::bit_cast<std::uint64_t>(value)); }
  void Visit(std::string_view, std::string& value) override { Text(value); }
  void Visit(std::string_view, engine::Vec2& value) override {
    F32(value.x);
    F32(value.y);
  }
  void Visit(std::string_view, engine::Vec3& value) override {
    F32(value.x);
    F32(value.y);
    F32(value.z);
  }
  void Visit(std::string_view, engine::Quat& value) override {
    F32(value.x);
    F32(value.y);
    F32(value.z);
    F32(value.w);
  }
  void Visit(std::string_view, engine::Color& value) override {
    F32(value.r);
    F32(value.g);
    F32(value.b);
    F32(value.a);
  }
  // A key count, then four floats for each key, so a curve with two keys takes 4 + 2 * 16 = 36
  // bytes.
  void Visit(std::string_view, engine::Curve& value) override {
    U32(static_cast<std::uint32_t>(value.Keys().size()));
    for (const engine::Keyframe& key : value.Keys()) {
      F32(key.time);
      F32(key.value);
      F32(key.inTangent);
      F32(key.outTangent);
    }
  }
  // A reference to a scene object means nothing outside the running scene: none is stored.
  void VisitRef(std::string_view, engine::HandleBase&, const engine::RefKind&) override {}
  // Records add no bytes of their own; only their fields are written.
  bool BeginRecord(std::string_view) override { return true; }
  void EndRecord() override {}
  std::size_t BeginArray(std::string_view, std::size_t count) override {
    // The count goes first because the reader has to know how many elements follow.
    U32(static_cast<std::uint32_t>(count));
    return count;
  }
  void EndArray() override {}

 private:
  std::vector<std::uint8_t>& m_out;
};

// Reads what BinaryWriter wrote. The first problem stops it: every later read does nothing and
// sequences come out empty, and `Error()` tells the problem and the field.
class BinaryReader final : public engine::FieldVisitor {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  // The error text doubles as the failure flag, so a message passed to Fail must not be empty.
  bool Failed() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }
  std::size_t Remaining() const { return m_bytes.size() - m_pos; }

  // Only the first problem is kept, since later ones would be consequences of it. Problems in the
  // header carry no field name because none has been visited yet.
  void Fail(std::string message) {
    if (Failed()) return;
    m_error = std::move(message);
    if (!m_field.empty()) m_error += " (field " + m_field + ")";
  }
  // Every read goes through here. On failure neither the position nor `data` changes.
  bool Take(std::size_t size, const std::uint8_t*& data) {
    if (Failed()) return false;
    // Comparing with the bytes left, instead of adding size to the position, cannot overflow.
    if (Remaining() < size) {
      Fail("the file ends early, at byte " + std::to_string(m_bytes.size()));
      return false;
    }
    data = m_bytes.data() + m_pos;
    m_pos += size;
    return true;
  }
  bool U32(std::uint32_t& value) {
    const std::uint8_t* data = nullptr;
    if (!Take(4, data)) return false;
    // Reached only when all four bytes are present, so a failed read leaves the caller's value as
    // it was.
    value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return true;
  }
  bool U64(std::uint64_t& value) {
    const std::uint8_t* data = nullptr;
    if (!Take(8, data)) return false;
    value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    return true;
  }
  void F32(float& value) {
    std::uint32_t bits = 0;
    if (U32(bits)) value = std::bit_cast<float>(bits);
  }
  // A count of elements that take at least `elementSize` bytes each; 0 after a failure.
  std::size_t Count(std::size_t elementSize, const char* what) {
    std::uint32_t count = 0;
    if (!U32(count)) return 0;
    // Checked before anything is allocated, so a damaged count cannot request a huge list.
    // Dividing avoids overflow in count * elementSize: with 40 bytes left and 16 per element, 40 /
    // 16 = 2, so 2 is accepted and 3 fails.
    if (count > Remaining() / elementSize) {
      Fail(std::string(what) + " of " + std::to_string(count) + " does not fit in the " +
           std::to_string(Remaining()) + " bytes left");
      return 0;
    }
    return count;
  }
  bool Text(std::string& value) {
    const std::size_t size = Count(1, "a string length");
    const std::uint8_t* data = nullptr;
    // Count returns 0 both for an empty string and for a failure, and Failed() tells them apart.
    // An empty string is valid and clears the value.
    if (Failed() || !Take(size, data)) return false;
    value.assign(reinterpret_cast<const char*>(data), size);
    return true;
  }
  // False for both a short file and different bytes, but only the short file sets the reader's
  // error. Callers therefore supply their own message.
  bool Expect(const std::uint8_t (&marker)[4]) {
    const std::uint8_t* data = nullptr;
    return Take(4, data) && std::memcmp(data, marker, 4) == 0;
  }

  void Visit(std::string_view name, bool& value) override {
    Named(name);
    const std::uint8_t* data = nullptr;
    if (!Take(1, data)) return;
    // The writer stores only 0 or 1, so any other byte means damaged data.
    if (*data > 1) return Fail("a flag holds " + std::to_string(*data));
    value = *data == 1;
  }
  void Visit(std::string_view name, std::int32_t& value) override {
    Named(name);
    std::uint32_t raw = 0;
    if (U32(raw)) value = static_cast<std::int32_t>(raw);
  }
  void Visit(std::string_view name, std::int64_t& value) override {
    Named(name);
    std::uint64_t raw = 0;
    if (U64(raw)) value = static_cast<std::int64_t>(raw);
  }
  void Visit(std::string_view name, float& value) override {
    Named(name);
    F32(value);
  }
  void Visit(std::string_view name, double& value) override {
    Named(name);
    std::uint64_t raw = 0;
    if (U64(raw)) value = std::bit_cast<double>(raw);
  }
  void Visit(std::string_view name, std::string& value) override {
    Named(name);
    Text(value);
  }
  void Visit(std::string_view name, engine::Vec2& value) override {
    Named(name);
    F32(value.x);
    F32(value.y);
  }
  void Visit(std::string_view name, engine::Vec3& value) override {
    Named(name);
    F32(value.x);
    F32(value.y);
    F32(value.z);
  }
  void Visit(std::string_view name, engine::Quat& value) override {
    Named(name);
    F32(value.x);
    F32(value.y);
    F32(value.z);
    F32(value.w);
  }
  void Visit(std::string_view name, engine::Color& value) override {
    Named(name);
    F32(value.r);
    F32(value.g);
    F32(value.b);
    F32(value.a);
  }
  void Visit(std::string_view name, engine::Curve& value) override {
    Named(name);
    // 16 is the size of one stored key, four floats of 4 bytes. Once the count passes, the loop
    // below cannot run out of bytes.
    const std::size_t count = Count(16, "a key count");
    std::vector<engine::Keyframe> keys(count);
    for (engine::Keyframe& key : keys) {
      F32(key.time);
      F32(key.value);
      F32(key.inTangent);
      F32(key.outTangent);
    }
    // The curve is replaced only after a complete read; otherwise it keeps its old keys.
    if (!Failed()) value.SetKeys(std::move(keys));
  }
  // Consumes no bytes, matching the writer, and leaves the handle as it was.
  void VisitRef(std::string_view name, engine::HandleBase&, const engine::RefKind&) override { Named(name); }
  bool BeginRecord(std::string_view name) override {
    Named(name);
    return !Failed();
  }
  void EndRecord() override {}
  std::size_t BeginArray(std::string_view name, std::size_t) override {
    Named(name);
    // The element size is unknown here, so one byte each is assumed. A count that passes can still
    // run out of data later, which Take reports.
    return Count(1, "an element count");
  }
  void EndArray() override {}

 private:
  // Element names are empty: the sequence's name stays the one reported.
  void Named(std::string_view name) {
    if (!name.empty() && !Failed()) m_field.assign(name);
  }

  // A view only: the bytes must stay alive while the reader is used.
  std::span<const std::uint8_t> m_bytes;
  // Never exceeds the size of m_bytes, which keeps the subtraction in Remaining() from wrapping.
  std::size_t m_pos = 0;
  // The last non-empty name visited, used in error messages.
  std::string m_field;
  std::string m_error;
};

std::string Hex(std::uint64_t value) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Fills from the right, one digit per 4 bits, and keeps leading zeros: 0x2f gives fourteen zeros
  // and then "2f".
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Digits[value & 0xF];
  return text;
}

}  // namespace

// The values in `scratch` do not matter, only its fields. The type name is hashed first, so two
// groups with identical fields still differ.
std::uint64_t SettingsFile::ShapeSignature(SettingsGroup& scratch, std::string_view typeName) {
  ShapeVisitor shape;
  shape.Add(typeName, "group");
  scratch.Reflect(shape);
  return shape.Hash();
}

// `group` is non-const only because Reflect is; the writer does not change it. With the name
// "GameSettings", the fields start at byte 36: 4 + 4 + 8 + 4 for the fixed header and 16 for the
// name.
std::vector<std::uint8_t> SettingsFile::Encode(SettingsGroup& group, std::uint64_t shape,
                                               std::string_view typeName) {
  std::vector<std::uint8_t> out;
  BinaryWriter writer(out);
  writer.Bytes(Magic, sizeof(Magic));
  writer.U32(FormatVersion);
  writer.U64(shape);
  writer.U32(1);  // the array of groups holds the one group
  writer.Text(typeName);
  group.Reflect(writer);
  writer.Bytes(EndMarker, sizeof(EndMarker));
  return out;
}

bool SettingsFile::Decode(std::span<const std::uint8_t> bytes, SettingsGroup& group, std::uint64_t shape,
                          std::string_view typeName, std::string& error) {
  // On failure `group` may already hold some of the file's values, so callers should pass an
  // object they can discard. `error` is written only when the result is false.
  BinaryReader reader(bytes);
  if (!reader.Expect(Magic)) {
    error = "not a settings file (no settings header)";
    return false;
  }
  std::uint32_t version = 0;
  std::uint64_t fileShape = 0;
  std::uint32_t groups = 0;
  std::string fileType;
  // In this and the next three checks a wrong value returns at once, while a short read falls
  // through: later reads then do nothing and the Failed() test below reports it. A 10-byte file
  // with the right magic and version fails at the shape with "the file ends early, at byte 10".
  if (reader.U32(version) && version != FormatVersion) {
    error = "format version " + std::to_string(version) + ", expected " + std::to_string(FormatVersion);
    return false;
  }
  // Must come before the fields are read, because their bytes carry nothing that would reveal a
  // different layout.
  if (reader.U64(fileShape) && fileShape != shape) {
    error = "written for another field layout (shape " + Hex(fileShape) + ", expected " + Hex(shape) + ")";
    return false;
  }
  if (reader.U32(groups) && groups != 1) {
    error = "holds " + std::to_string(groups) + " settings groups, expected 1";
    return false;
  }
  if (reader.Text(fileType) && fileType != typeName) {
    error = "its group is a " + fileType + ", expected " + std::string(typeName);
    return false;
  }
  if (!reader.Failed()) group.Reflect(reader);
  if (reader.Failed()) {
    error = reader.Error();
    return false;
  }
  // Tested separately so that a cut-off file and wrong bytes in the marker's place get different
  // messages.
  if (reader.Remaining() < sizeof(EndMarker)) {
    error = "the file ends early, before its end marker";
    return false;
  }
  if (!reader.Expect(EndMarker)) {
    error = "the end marker is missing after the last field";
    return false;
  }
  return true;
}

}  // namespace TovikFrameWork
