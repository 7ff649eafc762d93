/*
 * Converts a data table between its text and binary forms by parsing it into the game's row
 * classes and writing the rows out again. Run checks the command line, reads the whole input and
 * calls Compile or Dump, which pick the row type from the class name. Their templates, CompileRows
 * and DumpRows, both load the table through ParseTable. Problems below Run travel as exceptions,
 * and Run turns them into a message and exit code 1.
 */
#include "tools/tables/TablesTool.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "appfw/datatable/BinaryRowWriter.h"
#include "appfw/datatable/DataTable.h"
#include "engine/platform/FileReplace.h"
#include "game/flow/DRGirlEvent.h"
#include "game/flow/DRLevel.h"
#include "game/flow/DataTableExtension.h"

namespace Brindle {

namespace {

constexpr const char* Usage =
    "usage: brindle-tables compile ROWCLASS IN.txt OUT.bytes\n"
    "       brindle-tables dump ROWCLASS IN.bytes\n"
    "ROWCLASS is Level or GirlEvent.\n";

// Loads a table of either form; `binary` says which one `data` holds. The table's name is the
// game's class prefix followed by the short name from the command line. ParseData reports failure
// through `error`, which is rethrown here with the source in front so that the user sees which
// file is at fault.
template <class Row>
std::unique_ptr<appfw::DataTable<Row>> ParseTable(std::string_view rowClass,
                                                  std::span<const std::uint8_t> data, bool binary,
                                                  std::string_view source) {
  auto table = std::make_unique<appfw::DataTable<Row>>(
      std::string(DataTableExtension::DataRowClassPrefixName) + std::string(rowClass), "");
  std::string error;
  if (!table->ParseData(data, binary, {}, error))
    throw std::runtime_error(std::string(source) + ": " + error);
  return table;
}

// Parses the text and serialises its rows in table order. The text is viewed as bytes without a
// copy, so it must stay alive during the parse. A table without rows gives an empty file.
template <class Row>
std::vector<std::uint8_t> CompileRows(std::string_view rowClass, std::string_view text,
                                      std::string_view source) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto table =
      ParseTable<Row>(rowClass, std::span<const std::uint8_t>(bytes, text.size()), false, source);
  std::vector<std::uint8_t> file;
  appfw::BinaryRowWriter writer;
  for (const Row* row : table->GetAllDataRows()) {
    // One writer serves all the rows; without the clear, each row would also carry the bytes of
    // the rows before it.
    writer.Clear();
    row->WriteDataRow(writer);
    appfw::BinaryRowWriter::AppendRow(file, writer.Bytes());
  }
  return file;
}

// The header goes in before the rows, so a table without rows still dumps as one header line.
template <class Row>
std::string DumpRows(std::string_view rowClass, std::span<const std::uint8_t> bytes,
                     std::string_view source) {
  const auto table = ParseTable<Row>(rowClass, bytes, true, source);
  std::string text = TablesTool::HeaderLine(rowClass) + "\n";
  // Counts rows from 1 in table order, for the error message only; it is not the row's id.
  int rowNumber = 0;
  for (const Row* row : table->GetAllDataRows()) {
    ++rowNumber;
    try {
      text += row->FormatDataRow();
    } catch (const std::exception& error) {
      // The row's own message does not say where it happened, so the source and row number go in
      // front, as in "IN.bytes: row 3: ...".
      throw std::runtime_error(std::string(source) + ": row " + std::to_string(rowNumber) + ": " +
                               error.what());
    }
    text += '\n';
  }
  return text;
}

// Binary mode keeps every byte as stored; line-end translation on some platforms would damage a
// binary table. An empty file gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be opened");
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error(path + ": cannot be read");
  return data;
}

// Compile and Dump choose between two types with a single test for "Level", so without this check
// any unknown name would be handled as GirlEvent.
void CheckRowClass(std::string_view rowClass) {
  if (!TablesTool::IsKnownRowClass(rowClass)) {
    throw std::runtime_error("unknown row class '" + std::string(rowClass) + "' (Level or GirlEvent)");
  }
}

}  // namespace

// A new row class needs a name here, a line in HeaderLine and a branch in both Compile and Dump.
bool TablesTool::IsKnownRowClass(std::string_view rowClass) {
  return rowClass == "Level" || rowClass == "GirlEvent";
}

// Columns are separated by tabs. An unknown class gives an empty string rather than an error.
std::string TablesTool::HeaderLine(std::string_view rowClass) {
  if (rowClass == "Level") return "#Id\tPath\tGrassGradual\tTrackGradual\tDistance\tTreeColor";
  if (rowClass == "GirlEvent") return "#Id\tType\tLevel\tTriggerValue\tGold\tFavorability\tStory";
  return {};
}

std::vector<std::uint8_t> TablesTool::Compile(std::string_view rowClass, std::string_view text,
                                              std::string_view source) {
  CheckRowClass(rowClass);
  return rowClass == "Level" ? CompileRows<DRLevel>(rowClass, text, source)
                             : CompileRows<DRGirlEvent>(rowClass, text, source);
}

std::string TablesTool::Dump(std::string_view rowClass, std::span<const std::uint8_t> bytes,
                             std::string_view source) {
  CheckRowClass(rowClass);
  return rowClass == "Level" ? DumpRows<DRLevel>(rowClass, bytes, source)
                             : DumpRows<DRGirlEvent>(rowClass, bytes, source);
}

// The argument count is part of recognising a command, so "compile" without an output path gets
// the usage text. The row class is checked before the file is read, which makes a wrong name a
// usage error (2) rather than a failed run (1).
int TablesTool::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const bool compile = args.size() == 4 && args[0] == "compile";
  const bool dump = args.size() == 3 && args[0] == "dump";
  if (!compile && !dump) {
    err << Usage;
    return 2;
  }
  if (!IsKnownRowClass(args[1])) {
    err << "brindle-tables: unknown row class '" << args[1] << "'\n" << Usage;
    return 2;
  }
  try {
    const std::string input = ReadFile(args[2]);
    if (dump) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
      // Dump builds the whole text before any of it is written, so a row that fails leaves no
      // partial table on the output.
      out << Dump(args[1], std::span<const std::uint8_t>(bytes, input.size()), args[2]);
      return 0;
    }
    const std::vector<std::uint8_t> file = Compile(args[1], input, args[2]);
    const std::string_view data(reinterpret_cast<const char*>(file.data()), file.size());
    // Reached only when every row compiled, so a parse error never touches the existing output.
    if (const engine::FileReplaceResult result = engine::ReplaceFile(args[3], data); !result) {
      err << "brindle-tables: " << result.what << "\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& error) {
    err << "brindle-tables: " << error.what() << "\n";
    return 1;
  }
}

}  // namespace Brindle
