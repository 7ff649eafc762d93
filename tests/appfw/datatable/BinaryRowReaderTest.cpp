/*
 * Checks the binary row format from both sides: fixed byte sequences pin down the integer
 * encoding, and strings and arrays go through the writer and back. The reader works on a range
 * inside a larger file, so bad lengths must throw `DataRowError` even where further bytes exist
 * behind the row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "appfw/datatable/BinaryRowReader.h"
#include "appfw/datatable/BinaryRowWriter.h"
#include "appfw/datatable/IDataRow.h"

namespace {

using appfw::BinaryRowReader;
using appfw::BinaryRowWriter;
using appfw::DataRowError;
using Bytes = std::vector<std::uint8_t>;

TEST(BinaryRowReader, SevenBitIntegersHaveTheirEncodedLengthsAndReadBack) {
  struct Case {
    std::int32_t value;
    Bytes encoding;
  };
  // Seven bits go into each byte, lowest first, and the high bit says that more follow. 300 is 2 *
  // 128 + 44, so it becomes 0x2c with the high bit set (0xac), then 0x02. Negative values are
  // encoded as unsigned 32-bit patterns and take five bytes, the last holding the top four bits:
  // 0x0f for -1.
  const std::vector<Case> cases = {
      {0, {0x00}},
      {127, {0x7f}},
      {128, {0x80, 0x01}},
      {300, {0xac, 0x02}},
      {-1, {0xff, 0xff, 0xff, 0xff, 0x0f}},
      {INT32_MAX, {0xff, 0xff, 0xff, 0xff, 0x07}},
      {INT32_MIN, {0x80, 0x80, 0x80, 0x80, 0x08}},
  };
  for (const Case& c : cases) {
    BinaryRowWriter writer;
    writer.Write7BitEncodedInt32(c.value);
    EXPECT_EQ(writer.Bytes(), c.encoding) << c.value;
    BinaryRowReader reader(c.encoding);
    EXPECT_EQ(reader.Read7BitEncodedInt32(), c.value);
    EXPECT_EQ(reader.Remaining(), 0u) << c.value;
  }
}

TEST(BinaryRowReader, MalformedRowsThrowInsteadOfReadingPastTheRow) {
  struct Case {
    const char* name;
    Bytes file;  // the row is the first `length` bytes; the rest belongs to the next row
    int length;
    int reads;  // 0: int, 1: string, 2: string array
    const char* message;
  };
  // In the string case the length is 3 and the file does hold three characters, but the row ends
  // after two of them. The count 0x7f announces 127 elements with one byte left.
  const std::vector<Case> cases = {
      {"encoding not ended after five bytes",
       {0xff, 0xff, 0xff, 0xff, 0xff, 0x01},
       6,
       0,
       "not ended after 5 bytes"},
      {"encoding cut off by the row's end", {0x80, 0x01}, 1, 0, "truncated row"},
      {"string longer than the row", {0x03, 'a', 'b', 'c'}, 3, 1, "truncated row"},
      {"negative string length", {0xff, 0xff, 0xff, 0xff, 0x0f}, 5, 1, "negative string length"},
      {"negative array count", {0xfe, 0xff, 0xff, 0xff, 0x0f}, 5, 2, "negative array count -2"},
      {"array count beyond the row", {0x7f, 0x00}, 2, 2, "truncated row"},
      {"array element cut off", {0x02, 0x01, 'a', 0x01, 'b'}, 4, 2, "truncated row"},
  };
  for (const Case& c : cases) {
    BinaryRowReader reader(c.file, 0, c.length);
    try {
      if (c.reads == 0) reader.Read7BitEncodedInt32();
      if (c.reads == 1) reader.ReadString();
      if (c.reads == 2) reader.ReadStringArray();
      // Reached when the read did not throw, which is the failure here.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DataRowError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.name << ": " << error.what();
    }
    // Even after a failed read the position must not have moved into the next row.
    EXPECT_LE(reader.Position(), static_cast<std::size_t>(c.length)) << c.name;
  }
}

TEST(BinaryRowReader, RowRangeOutsideTheFileIsRefused) {
  const Bytes file = {1, 2, 3};
  // Start 2 plus length 2 ends at byte 4 of a 3-byte file. Start 3 with length 0, checked last, is
  // an empty range at the very end and is allowed.
  EXPECT_THROW(BinaryRowReader(file, 2, 2), DataRowError);
  EXPECT_THROW(BinaryRowReader(file, -1, 1), DataRowError);
  EXPECT_THROW(BinaryRowReader(file, 0, -1), DataRowError);
  EXPECT_NO_THROW(BinaryRowReader(file, 3, 0));
}

TEST(BinaryRowReader, StringsAndArraysRoundTripThroughTheWriter) {
  BinaryRowWriter writer;
  const std::vector<std::string> stops = {"4caf50", "", "ünïcode"};
  writer.WriteString("Level_01");
  writer.WriteStringArray(stops);
  writer.WriteStringArray({});
  BinaryRowReader reader(writer.Bytes());
  EXPECT_EQ(reader.ReadString(), "Level_01");
  EXPECT_EQ(reader.ReadStringArray(), stops);
  // The empty array still has to be read in its turn. `Remaining` below then shows that nothing
  // was left over.
  EXPECT_TRUE(reader.ReadStringArray().empty());
  EXPECT_EQ(reader.Remaining(), 0u);
}

}  // namespace
