/*
 * Loads small tables from memory, as binary or as text, and checks which rows are kept, in what
 * order and with what error. `ParseData` splits the input into rows and hands them to `TestRow`,
 * which reads an id and a name. A load adds to the rows already there, and a failing one takes
 * back what it added. Error messages give the row's number and its line or byte offset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appfw/datatable/DataTable.h"
#include "appfw/datatable/DataTableBase.h"
#include "tests/appfw/datatable/TestRow.h"

namespace {

using datatabletest::AppendTestRow;
using datatabletest::TestRow;
using Bytes = std::vector<std::uint8_t>;
using Table = appfw::DataTable<TestRow>;

// Returns the ids in the table's own order, so comparing the result checks order as well as
// content.
std::vector<int> IdsOf(const Table& table) {
  std::vector<int> ids;
  for (const TestRow* row : table.GetAllDataRows()) ids.push_back(row->Id());
  return ids;
}

TEST(DataTableBase, BinaryReaderMovesOnByTheDeclaredLengthNotByWhatTheRowRead) {
  Bytes file;
  // The row declares 12 bytes, of which the parser uses 7: one for the id, one for the name's
  // length and five for the name. Going on from where the parser stopped would take padding for
  // the next length.
  AppendTestRow(file, 7, "first", 5);  // five bytes the row parser never reads
  AppendTestRow(file, 3, "second");
  Table table("Test.Row", "");
  std::string error;
  ASSERT_TRUE(table.ParseData(file, true, {}, error)) << error;
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.GetDataRow(3)->Name(), "second");
  EXPECT_EQ(IdsOf(table), (std::vector<int>{7, 3}));
}

TEST(DataTableBase, TextRowsKeepFileOrderAcrossEveryLineBreakAndSkipComments) {
  // Mixes the breaks \r\n, \n and a lone \r, and ends without one. The ids are unsorted, so file
  // order can't be mistaken for id order.
  const std::string text = "#Id\tName\r\n30\tc\n10\ta\r20\tb\r\n# trailing comment\n5\te";
  Table table("Test.Row", "Named");
  std::string error;
  ASSERT_TRUE(table.ParseData(text, false, {}, error)) << error;
  EXPECT_EQ(IdsOf(table), (std::vector<int>{30, 10, 20, 5}));
  EXPECT_EQ(table.MinIdDataRow()->Id(), 5);
  EXPECT_EQ(table.MaxIdDataRow()->Id(), 30);
  EXPECT_EQ(table.DataRowAt(2)->Name(), "b");
  EXPECT_EQ(table.DataRowAt(4), nullptr);
  EXPECT_EQ(table.GetDataRow(99), nullptr);
  EXPECT_EQ(table.FullName(), "Test.Row.Named");
}

TEST(DataTableBase, AFailingRowFailsTheTableAndKeepsNothingOfThatLoad) {
  struct Case {
    const char* name;
    bool binary;
    Bytes data;
    std::string fragment;  // the row and the problem as the message must name them
  };
  const auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  Bytes pastEnd;
  // This first row takes 5 bytes: its length, the id, the name's length and two letters. That is
  // why the binary errors below name row 2 at byte 5.
  AppendTestRow(pastEnd, 4, "ok");
  pastEnd.push_back(0x09);  // a row of 9 bytes where 2 are left
  pastEnd.push_back(0x01);
  pastEnd.push_back(0x02);
  Bytes badPrefix;
  AppendTestRow(badPrefix, 4, "ok");
  // Every one of these bytes has its high bit set, so the prefix has not ended after five.
  badPrefix.insert(badPrefix.end(), {0xff, 0xff, 0xff, 0xff, 0xff});
  Bytes duplicate;
  AppendTestRow(duplicate, 4, "ok");
  AppendTestRow(duplicate, 4, "again");
  Bytes truncated;
  AppendTestRow(truncated, 4, "ok");
  truncated.insert(truncated.end(), {0x03, 0x05, 0x09, 'x'});  // name of 9 bytes in a 3-byte row
  Bytes refused;
  AppendTestRow(refused, 4, "refuse");

  const std::vector<Case> cases = {
      {"empty line", false, text("4\tok\n\n5\tb"), "row 2 (line 2): empty line"},
      {"parser throws", false, text("4\tok\n#c\nnope"), "row 2 (line 3): too few columns"},
      {"duplicate id in text", false, text("4\tok\n4\tagain"), "row 2 (line 2): duplicate Id 4"},
      {"duplicate of a row kept before", false, text("1\tx"), "row 1 (line 1): duplicate Id 1"},
      {"parser returns false", true, refused, "row 1 (at byte 0): the row parser refused the row"},
      {"length past the end", true, pastEnd, "row 2 (at byte 5): row length 9 runs past the end of the file"},
      {"invalid length prefix", true, badPrefix, "row 2 (at byte 5): length prefix: invalid 7-bit"},
      {"duplicate id in bytes", true, duplicate, "row 2 (at byte 5): duplicate Id 4"},
      {"truncated row", true, truncated, "row 2 (at byte 5): truncated row"},
  };
  for (const Case& c : cases) {
    Table table("Test.Row", "");
    std::string error;
    // Gives the table a row with Id 1 before the load that fails. It must survive, and it also
    // makes the "1\tx" case a duplicate.
    ASSERT_TRUE(table.ParseData("1\tkept", false, {}, error)) << error;
    EXPECT_FALSE(table.ParseData(c.data, c.binary, {}, error)) << c.name;
    EXPECT_NE(error.find("Data table 'Test.Row' " + c.fragment), std::string::npos)
        << c.name << ": " << error;
    // Only the row from before the failed load is left.
    EXPECT_EQ(IdsOf(table), (std::vector<int>{1})) << c.name;
  }
}

TEST(DataTableBase, EmptyFilesGiveEmptyTablesAndATrailingBreakIsNoEmptyLine) {
  Table table("Test.Row", "");
  std::string error;
  EXPECT_TRUE(table.ParseData(Bytes{}, true, {}, error));
  EXPECT_TRUE(table.ParseData(std::string_view(""), false, {}, error));
  EXPECT_TRUE(
      table.ParseData("\xEF\xBB\xBF"
                      "2\tb\r\n",
                      false, {}, error))
      << error;
  EXPECT_EQ(IdsOf(table), (std::vector<int>{2}));
  table.RemoveAllDataRows();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.MinIdDataRow(), nullptr);
}

}  // namespace
