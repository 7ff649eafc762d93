#pragma once

// Reads the fields of one binary table row: 7-bit encoded int32 values (little-endian groups of
// seven bits, the high bit set while another byte follows, at most five bytes), strings (byte
// length as a 7-bit int32, then UTF-8) and string arrays (element count, then the strings).
// Every read is bounds-checked against the row: reading past its end throws DataRowError and
// never touches the bytes beyond it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace appfw {

class BinaryRowReader {
 public:
  // A reader over `length` bytes of `bytes` from `start`. The reader only refers to `bytes`. A
  // range that does not lie inside `bytes` (negative start or length, or past the end) throws
  // DataRowError.
  BinaryRowReader(std::span<const std::uint8_t> bytes, int start, int length);
  // A reader over all of `bytes`.
  explicit BinaryRowReader(std::span<const std::uint8_t> bytes);

  // A 7-bit encoded int32. An encoding that has not ended after five bytes is invalid.
  std::int32_t Read7BitEncodedInt32();
  // A string: its byte length, then that many bytes of UTF-8. A negative length is an error.
  std::string ReadString();
  // A string array: the element count (0 gives an empty array; negative is an error), then the
  // strings.
  std::vector<std::string> ReadStringArray();
  std::uint8_t ReadByte();

  // Bytes read so far, from the start of the row.
  std::size_t Position() const { return m_position; }
  std::size_t Remaining() const { return m_bytes.size() - m_position; }

 private:
  void Need(std::size_t count, const char* what) const;

  std::span<const std::uint8_t> m_bytes;  // the row only
  std::size_t m_position = 0;
};

}  // namespace appfw
