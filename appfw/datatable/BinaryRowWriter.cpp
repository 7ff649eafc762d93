/*
 * Encodes table row fields by appending them to a growing byte buffer, and frames finished rows
 * for a file. Integers, lengths and counts all go through Append7Bit.
 */
#include "appfw/datatable/BinaryRowWriter.h"

#include <stdexcept>
#include <string>

namespace appfw {

namespace {

// 300 is written as 0xAC (its low seven bits, 0x2C, plus the continuation bit) and then 2.
// Shifting the unsigned copy brings in zeros, so the loop also ends for negative values.
void Append7Bit(std::vector<std::uint8_t>& out, std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  while (bits >= 0x80u) {
    out.push_back(static_cast<std::uint8_t>(bits | 0x80u));
    bits >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(bits));
}

// Lengths are read back as signed 32-bit values, so a larger size would turn negative.
std::int32_t LengthOf(std::size_t size) {
  if (size > 0x7fffffffu) throw std::length_error("table row field longer than 2 GiB");
  return static_cast<std::int32_t>(size);
}

}  // namespace

void BinaryRowWriter::Write7BitEncodedInt32(std::int32_t value) {
  Append7Bit(m_bytes, value);
}

void BinaryRowWriter::WriteString(std::string_view text) {
  Append7Bit(m_bytes, LengthOf(text.size()));
  m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void BinaryRowWriter::WriteStringArray(std::span<const std::string> strings) {
  Append7Bit(m_bytes, LengthOf(strings.size()));
  for (const std::string& text : strings) WriteString(text);
}

void BinaryRowWriter::AppendRow(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> row) {
  Append7Bit(file, LengthOf(row.size()));
  file.insert(file.end(), row.begin(), row.end());
}

}  // namespace appfw
