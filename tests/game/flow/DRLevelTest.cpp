/*
 * Checks how level and girl event rows are read from tab-separated text and from binary, and how
 * they are written back. Rows are parsed either alone or through a DataTable. In these tests a bad
 * text row parsed alone throws DataRowError, while a table returns false, describes the row in its
 * error string and keeps no rows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "appfw/datatable/BinaryRowWriter.h"
#include "appfw/datatable/DataTable.h"
#include "game/flow/DRGirlEvent.h"
#include "game/flow/DRLevel.h"

namespace {

using appfw::BinaryRowWriter;
using Brindle::DRGirlEvent;
using Brindle::DRLevel;
using Strings = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the line endings as they are in the file. A file that cannot be opened gives
// an empty string, which then shows up as a wrong row count.
std::string ReadFixture(const char* name) {
  std::ifstream in(std::filesystem::path(BRINDLE_FIXTURES_DIR) / "datatable" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DRLevel, TextRowsStripQuotesSplitAtEveryTabAndKeepFileOrder) {
  appfw::DataTable<DRLevel> table("Brindle.DRLevel", "");
  std::string error;
  ASSERT_TRUE(table.ParseData(ReadFixture("LevelUnsorted.txt"), false, {}, error)) << error;
  const auto rows = table.GetAllDataRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->Id(), 7);
  EXPECT_EQ(rows[1]->Id(), 2);
  EXPECT_EQ(rows[2]->Id(), 5);

  // Quoted columns lose their quotes; "a,,b" keeps its empty middle stop; an empty column has
  // no stops; blanks and a sign around a number are fine; extra columns are ignored.
  EXPECT_EQ(rows[0]->Path(), "Level_07");
  EXPECT_EQ(rows[0]->GrassGradual(), (Strings{"7cb342", "", "558b2f"}));
  EXPECT_TRUE(rows[0]->TrackGradual().empty());
  EXPECT_EQ(rows[0]->Distance(), 450);
  EXPECT_EQ(rows[0]->TreeColor(), "2e7d32");
  EXPECT_EQ(rows[1]->Distance(), 400);
  // A tab between quotes still splits: the columns after it move along by one.
  EXPECT_EQ(rows[2]->Path(), "Lev");
  // Each half of the split path loses its own quote: Lev stays in the path column and el lands
  // among the grass colours, followed by b, -1 and c.
  EXPECT_EQ(rows[2]->GrassGradual(), (Strings{"el"}));
  EXPECT_EQ(rows[2]->TrackGradual(), (Strings{"b"}));
  EXPECT_EQ(rows[2]->Distance(), -1);
  EXPECT_EQ(rows[2]->TreeColor(), "c");
}

TEST(DRLevel, BinaryRowWithBothColourArraysEmpty) {
  BinaryRowWriter writer;
  writer.Write7BitEncodedInt32(3);
  writer.WriteString("Level_03");
  // Each colour array is a count followed by that many strings, so an empty one is just a zero.
  // The grass array comes before the track array.
  writer.Write7BitEncodedInt32(0);
  writer.Write7BitEncodedInt32(0);
  writer.Write7BitEncodedInt32(500);
  writer.WriteString("1b5e20");
  Bytes file = {0xEE};  // the row does not start at the file's first byte
  file.insert(file.end(), writer.Bytes().begin(), writer.Bytes().end());

  DRLevel row;
  // The row is given by its start and length: it begins at byte 1, after the filler, and the
  // length counts the row's own bytes only.
  ASSERT_TRUE(row.ParseDataRow(file, 1, static_cast<int>(writer.Bytes().size()), {}));
  EXPECT_EQ(row.Id(), 3);
  EXPECT_EQ(row.Path(), "Level_03");
  EXPECT_TRUE(row.GrassGradual().empty());
  EXPECT_TRUE(row.TrackGradual().empty());
  EXPECT_EQ(row.Distance(), 500);
  EXPECT_EQ(row.TreeColor(), "1b5e20");
}

TEST(DRLevel, MalformedRowsFailTheTableNamingTableAndRow) {
  // Builds a file of two rows, a valid one and then the one written by the callback, so the error
  // has to name row 2 and the good row must not remain in the table.
  const auto binaryFile = [](const std::function<void(BinaryRowWriter&)>& write) {
    Bytes file;
    BinaryRowWriter good;
    DRLevel first;
    first.ParseDataRow("1\tLevel_01\ta\tb\t400\tc", {});
    first.WriteDataRow(good);
    BinaryRowWriter::AppendRow(file, good.Bytes());
    BinaryRowWriter bad;
    write(bad);
    BinaryRowWriter::AppendRow(file, bad.Bytes());
    return file;
  };
  struct Case {
    const char* name;
    bool binary;
    Bytes data;
    const char* fragment;
  };
  const auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  // The fragments tie each failure to its cause. In the first case row 2 has five of the six
  // columns, and 2147483648 is one more than a signed 32-bit integer can hold.
  const std::vector<Case> cases = {
      {"too few columns", false, text("1\tL\ta\tb\t400\tc\n2\tL\ta\tb\t400"),
       "row 2 (line 2): too few columns: 5"},
      {"bad id", false, text("x1\tL\ta\tb\t400\tc"),
       "row 1 (line 1): column 0 (Id): 'x1' is not a decimal integer"},
      {"bad distance", false, text("1\tL\ta\tb\t4.5\tc"),
       "column 4 (Distance): '4.5' is not a decimal integer"},
      {"id out of range", false, text("2147483648\tL\ta\tb\t1\tc"), "out of range"},
      {"duplicate id", false, text("1\tL\ta\tb\t1\tc\n1\tM\ta\tb\t1\tc"), "row 2 (line 2): duplicate Id 1"},
      {"truncated row", true, binaryFile([](BinaryRowWriter& w) {
         // Ends after the path, so reading the grass count runs out of data.
         w.Write7BitEncodedInt32(2);
         w.WriteString("Level_02");
       }),
       "row 2 (at byte"},
      {"invalid 7-bit int", true, binaryFile([](BinaryRowWriter& w) {
         // Each 0xff byte says that another follows, but a 32-bit value takes at most five bytes
         // in this encoding.
         for (int i = 0; i < 6; ++i) w.WriteByte(0xff);
       }),
       "invalid 7-bit encoded integer"},
      {"negative count", true, binaryFile([](BinaryRowWriter& w) {
         w.Write7BitEncodedInt32(2);
         w.WriteString("Level_02");
         w.Write7BitEncodedInt32(-1);
       }),
       "negative array count -1"},
  };
  for (const Case& c : cases) {
    // A new table for each case, so the zero count at the end cannot be affected by an earlier
    // one.
    appfw::DataTable<DRLevel> table("Brindle.DRLevel", "");
    std::string error;
    EXPECT_FALSE(table.ParseData(c.data, c.binary, {}, error)) << c.name;
    EXPECT_NE(error.find("Data table 'Brindle.DRLevel' row "), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(table.Count(), 0) << c.name;
  }
}

TEST(DRLevel, TextFormReadsBackAndRefusesWhatTextCannotHold) {
  DRLevel row;
  ASSERT_TRUE(row.ParseDataRow("4\tLevel_04\t66bb6a,,2e7d32\t\t-7\t1b5e20", {}));
  EXPECT_EQ(row.FormatDataRow(), "4\tLevel_04\t66bb6a,,2e7d32\t\t-7\t1b5e20");

  // Each copy starts from the valid row and gets a single defect, so the exception can come only
  // from that. A tab inside the path would read back as a column break.
  DRLevel tab = row;
  tab.SetPath("Level\t04");
  EXPECT_THROW(tab.FormatDataRow(), appfw::DataRowError);
  DRLevel comma = row;
  // Written out, this one stop would read back as two, a and b.
  comma.SetGrassGradual({"a,b"});
  EXPECT_THROW(comma.FormatDataRow(), appfw::DataRowError);
  DRLevel oneEmpty = row;
  // A list holding one empty stop would be written as an empty column, which reads back as a list
  // with no stops.
  oneEmpty.SetTrackGradual({""});
  EXPECT_THROW(oneEmpty.FormatDataRow(), appfw::DataRowError);
}

TEST(DRGirlEvent, BothRowFormsReadTheSevenIntegersInOrder) {
  DRGirlEvent text;
  ASSERT_TRUE(text.ParseDataRow("9\t1\t3\t-20\t150\t5\t1002\tignored", {}));
  // The binary row is written from the parsed text row, so identical values show that writing and
  // reading use the same column order.
  BinaryRowWriter writer;
  text.WriteDataRow(writer);
  DRGirlEvent binary;
  ASSERT_TRUE(binary.ParseDataRow(writer.Bytes(), 0, static_cast<int>(writer.Bytes().size()), {}));
  for (const DRGirlEvent* row : {&text, &binary}) {
    EXPECT_EQ(row->Id(), 9);
    EXPECT_EQ(row->Type(), 1);
    EXPECT_EQ(row->Level(), 3);
    EXPECT_EQ(row->TriggerValue(), -20);
    EXPECT_EQ(row->Gold(), 150);
    EXPECT_EQ(row->Favorability(), 5);
    EXPECT_EQ(row->Story(), 1002);
  }
  // The eighth text column was never stored, so it is absent here.
  EXPECT_EQ(binary.FormatDataRow(), "9\t1\t3\t-20\t150\t5\t1002");

  DRGirlEvent shortRow;
  // The first row has six of the seven columns; the second has all seven, but the last is not a
  // number.
  EXPECT_THROW(shortRow.ParseDataRow("1\t2\t3\t4\t5\t6", {}), appfw::DataRowError);
  EXPECT_THROW(shortRow.ParseDataRow("1\t2\t3\t4\t5\t6\tseven", {}), appfw::DataRowError);
}

}  // namespace
