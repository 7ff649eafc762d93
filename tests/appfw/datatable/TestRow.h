#pragma once

// A minimal row class for the data table service's tests: text "Id<TAB>Name", binary
// Id (7-bit int32) then Name (string). A name "refuse" makes the parser return false.

#include <string>
#include <string_view>

#include "appfw/datatable/BinaryRowReader.h"
#include "appfw/datatable/BinaryRowWriter.h"
#include "appfw/datatable/IDataRow.h"

namespace datatabletest {

class TestRow final : public appfw::IDataRow {
 public:
  int Id() const override { return m_id; }
  bool ParseDataRow(std::string_view row, const appfw::UserData&) override {
    const std::size_t tab = row.find('\t');
    if (tab == std::string_view::npos) throw appfw::DataRowError("too few columns");
    m_id = std::stoi(std::string(row.substr(0, tab)));
    m_name = std::string(row.substr(tab + 1));
    return m_name != "refuse";
  }
  bool ParseDataRow(std::span<const std::uint8_t> bytes, int start, int length,
                    const appfw::UserData&) override {
    appfw::BinaryRowReader reader(bytes, start, length);
    m_id = reader.Read7BitEncodedInt32();
    m_name = reader.ReadString();
    return m_name != "refuse";
  }
  const std::string& Name() const { return m_name; }

 private:
  int m_id = 0;
  std::string m_name;
};

// One binary row of TestRow, with `padding` unread bytes after it inside the row.
inline std::vector<std::uint8_t> TestRowBytes(int id, std::string_view name, int padding = 0) {
  appfw::BinaryRowWriter writer;
  writer.Write7BitEncodedInt32(id);
  writer.WriteString(name);
  for (int i = 0; i < padding; ++i) writer.WriteByte(0xAB);
  return writer.Bytes();
}

inline void AppendTestRow(std::vector<std::uint8_t>& file, int id, std::string_view name, int padding = 0) {
  appfw::BinaryRowWriter::AppendRow(file, TestRowBytes(id, name, padding));
}

}  // namespace datatabletest
