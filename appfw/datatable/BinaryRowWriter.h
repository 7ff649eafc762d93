#pragma once

// Writes binary table rows in the form BinaryRowReader reads, and the file's container: each row
// as its byte length (7-bit encoded) followed by the row's bytes.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace appfw {

class BinaryRowWriter {
 public:
  // Negative values take five bytes (their two's-complement bit pattern).
  void Write7BitEncodedInt32(std::int32_t value);
  // Byte length, then the bytes as given (UTF-8).
  void WriteString(std::string_view text);
  // Element count, then each string.
  void WriteStringArray(std::span<const std::string> strings);
  void WriteByte(std::uint8_t byte) { m_bytes.push_back(byte); }

  // The row written so far.
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  void Clear() { m_bytes.clear(); }

  // Appends `row` to `file` as one row of a binary table file: the length prefix, then the row.
  static void AppendRow(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> row);

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace appfw
