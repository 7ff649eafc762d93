#pragma once

// The binary form of the persisted settings: the settings groups written field by field through
// their Reflect functions.
//
//   magic "BGSF" | format version u32 | shape signature u64 | group count u32 (always 1)
//   | group type name | the group's fields in declaration order | end marker "BGSE"
//
// Integers and floats are little-endian (floats as their bit patterns), bools one byte, strings
// and sequences a u32 count followed by their elements, records their fields. The shape
// signature is a hash over the names and kinds of the fields in order (sequence element kinds
// included), so a file written by a build whose group looked different is rejected instead of
// misread. Bytes after the end marker are ignored.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/SettingsGroup.h"

namespace TovikFrameWork {

class SettingsFile {
 public:
  static constexpr std::uint32_t FormatVersion = 1;

  // The shape signature of group type G, from a default-constructed G.
  template <class G>
  static std::uint64_t ShapeOf(std::string_view typeName) {
    G scratch;  // walking it may resize its sequences
    return ShapeSignature(scratch, typeName);
  }
  static std::uint64_t ShapeSignature(SettingsGroup& scratch, std::string_view typeName);

  // The file's bytes for `group`.
  static std::vector<std::uint8_t> Encode(SettingsGroup& group, std::uint64_t shape,
                                          std::string_view typeName);

  // Reads `bytes` into `group` (a default-constructed one: partly filled when this fails).
  // False with `error` saying what is wrong when the bytes are not a complete file of this shape.
  static bool Decode(std::span<const std::uint8_t> bytes, SettingsGroup& group, std::uint64_t shape,
                     std::string_view typeName, std::string& error);
};

}  // namespace TovikFrameWork
