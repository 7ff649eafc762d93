/*
 * Checks the table tool in both directions: text rows compiled to binary, and binary rows dumped
 * back to text. The shipped tables are held to an exact round trip, so a text file edited without
 * rebuilding its binary partner fails here. The command line is run in process with string streams
 * for its output, which lets the tests compare exit codes, messages and files. A hand-built binary
 * row covers data that the text form cannot express.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "appfw/datatable/BinaryRowWriter.h"
#include "engine/platform/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/tables/TablesTool.h"

namespace {

using Brindle::TablesTool;

// Binary mode keeps line endings as they are on disk, which the exact comparisons need. A file
// that cannot be opened records a test failure and yields an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> BytesOf(const std::string& data) {
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

TEST(TablesTool, ShippedTablesRoundTripAndTheirBytesAreAFreshCompile) {
  const std::filesystem::path folder = engine::Paths::AssetsDir() / "Project" / "DataTables";
  for (const char* rowClass : {"Level", "GirlEvent"}) {
    const std::string text = ReadFile(folder / (std::string(rowClass) + ".txt"));
    const std::vector<std::uint8_t> compiled = TablesTool::Compile(rowClass, text, rowClass);
    EXPECT_EQ(compiled, BytesOf(ReadFile(folder / (std::string(rowClass) + ".bytes"))))
        << rowClass << ".bytes is not what its .txt compiles to; rebuild it with brindle-tables";
    EXPECT_EQ(TablesTool::Dump(rowClass, compiled, rowClass), text) << rowClass;
  }
}

TEST(TablesTool, CommandLineCompilesAndDumpsAndAFailedCompileKeepsTheOldOutput) {
  testsupport::TempDir dir;
  const std::string source = (dir.Path() / "Level.txt").string();
  const std::string output = (dir.Path() / "Level.bytes").string();
  // The rows stand in the order 3, 1 and one list cell is empty. The dump must give back exactly
  // this text, so neither sorting nor dropping empty cells would pass.
  const std::string text =
      TablesTool::HeaderLine("Level") + "\n3\tLevel_03\ta,b\t\t440\tc\n1\tLevel_01\tx\ty\t400\tz\n";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // tool opens the file.
  std::ofstream(source, std::ios::binary) << text;

  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(TablesTool::Run({"compile", "Level", source, output}, out, err), 0) << err.str();
  ASSERT_EQ(TablesTool::Run({"dump", "Level", output}, out, err), 0) << err.str();
  // Both runs wrote to the same stream, so this also requires that a successful compile prints
  // nothing to it.
  EXPECT_EQ(out.str(), text);

  const std::string before = ReadFile(output);
  std::ofstream(source, std::ios::binary) << "1\tLevel_01\tx\n";
  err.str("");
  EXPECT_EQ(TablesTool::Run({"compile", "Level", source, output}, out, err), 1);
  EXPECT_NE(err.str().find("row 1 (line 1): too few columns"), std::string::npos) << err.str();
  EXPECT_EQ(ReadFile(output), before);

  // Exit code 2 stands for a wrong call, such as an unknown table or a missing argument. Code 1
  // means the call was well formed but the work failed.
  EXPECT_EQ(TablesTool::Run({"compile", "Nope", source, output}, out, err), 2);
  EXPECT_EQ(TablesTool::Run({"dump", "Level"}, out, err), 2);
  EXPECT_EQ(TablesTool::Run({"dump", "Level", (dir.Path() / "missing.bytes").string()}, out, err), 1);
}

TEST(TablesTool, DumpRefusesRowsTheTextFormCannotHold) {
  // A binary Level row whose Path holds a tab: printed, it would split the column.
  appfw::BinaryRowWriter row;
  // The fields must be written in the order of the Level columns, because nothing in these calls
  // names them.
  row.Write7BitEncodedInt32(1);
  row.WriteString("Level\t01");
  row.WriteStringArray({});
  row.WriteStringArray({});
  row.Write7BitEncodedInt32(400);
  row.WriteString("c");
  std::vector<std::uint8_t> file;
  appfw::BinaryRowWriter::AppendRow(file, row.Bytes());
  try {
    TablesTool::Dump("Level", file, "bad.bytes");
    // Reached only if Dump returns normally. ADD_FAILURE does not throw, so it cannot be mistaken
    // for the expected error in the handler below.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("bad.bytes: row 1: field Path"), std::string::npos)
        << error.what();
  }
}

}  // namespace
