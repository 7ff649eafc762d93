/*
 * Decodes the fields of one table row from a borrowed span of bytes, moving a single position
 * forward with each read. Strings and arrays are built on the 7-bit integer that holds their
 * length or count, and every read asks Need for its bytes before touching them. Fields carry no
 * tags, so the caller must read them in the order they were written.
 */
#include "appfw/datatable/BinaryRowReader.h"

#include <string>

#include "appfw/datatable/IDataRow.h"

namespace appfw {

namespace {

// The start is checked before it is subtracted, so the subtraction cannot wrap. With 10 bytes,
// start 8 and length 5, only 2 bytes are left and the range is refused; start 10 with length 0 is
// a valid empty row.
std::span<const std::uint8_t> RowOf(std::span<const std::uint8_t> bytes, int start, int length) {
  if (start < 0 || length < 0 || static_cast<std::size_t>(start) > bytes.size() ||
      static_cast<std::size_t>(length) > bytes.size() - static_cast<std::size_t>(start)) {
    throw DataRowError("row range " + std::to_string(start) + "+" + std::to_string(length) +
                       " lies outside the " + std::to_string(bytes.size()) + " bytes of the file");
  }
  return bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

}  // namespace

BinaryRowReader::BinaryRowReader(std::span<const std::uint8_t> bytes, int start, int length)
    : m_bytes(RowOf(bytes, start, length)) {}

BinaryRowReader::BinaryRowReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

// Comparing with what is left, instead of adding `count` to the position, keeps a huge count from
// overflowing.
void BinaryRowReader::Need(std::size_t count, const char* what) const {
  if (count > Remaining()) {
    throw DataRowError(std::string("truncated row: ") + what + " at byte " + std::to_string(m_position) +
                       " needs " + std::to_string(count) + " bytes, " + std::to_string(Remaining()) +
                       " left");
  }
}

std::uint8_t BinaryRowReader::ReadByte() {
  Need(1, "byte");
  return m_bytes[m_position++];
}

// The lowest seven bits come first: 0xAC 0x02 gives 0x2C + (2 << 7) = 300, and 0xFF 0xFF 0xFF 0xFF
// 0x0F gives -1.
std::int32_t BinaryRowReader::Read7BitEncodedInt32() {
  const std::size_t start = m_position;
  std::uint32_t value = 0;
  for (int group = 0; group < 5; ++group) {
    Need(1, "7-bit encoded integer");
    const std::uint8_t byte = m_bytes[m_position++];
    // The fifth byte carries only the top four bits of the value; its other bits fall off.
    value |= static_cast<std::uint32_t>(byte & 0x7fu) << (7 * group);
    if ((byte & 0x80u) == 0) return static_cast<std::int32_t>(value);
  }
  throw DataRowError("invalid 7-bit encoded integer at byte " + std::to_string(start) +
                     ": not ended after 5 bytes");
}

std::string BinaryRowReader::ReadString() {
  const std::size_t start = m_position;
  const std::int32_t length = Read7BitEncodedInt32();
  if (length < 0) {
    throw DataRowError("negative string length " + std::to_string(length) + " at byte " +
                       std::to_string(start));
  }
  Need(static_cast<std::size_t>(length), "string");
  const auto* text = reinterpret_cast<const char*>(m_bytes.data() + m_position);
  m_position += static_cast<std::size_t>(length);
  // The result is a copy, so it stays valid after the row's bytes are gone.
  return std::string(text, static_cast<std::size_t>(length));
}

std::vector<std::string> BinaryRowReader::ReadStringArray() {
  const std::size_t start = m_position;
  const std::int32_t count = Read7BitEncodedInt32();
  if (count < 0) {
    throw DataRowError("negative array count " + std::to_string(count) + " at byte " + std::to_string(start));
  }
  // Every string takes at least its one length byte, so a count beyond the bytes left cannot
  // be met; refusing it here keeps a damaged count from reserving gigabytes.
  Need(static_cast<std::size_t>(count), "string array");
  std::vector<std::string> strings;
  strings.reserve(static_cast<std::size_t>(count));
  // A string that fails here throws out of the whole call, so a partly read array is never
  // returned.
  for (std::int32_t i = 0; i < count; ++i) strings.push_back(ReadString());
  return strings;
}

}  // namespace appfw
