#pragma once

// The base of every data-table row class. A row is filled only by parsing one row of a table
// file; the data table service makes an empty row from the row class's factory and hands it the
// row's text or bytes.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "appfw/base/UserData.h"

namespace appfw {

// What a row parser throws for a malformed row (too few columns, a number that does not parse,
// a truncated binary row). The data table service catches it and fails the whole table with a
// message that adds the table and the row number to what().
class DataRowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IDataRow {
 public:
  virtual ~IDataRow() = default;

  // The row's key; unique within its table.
  virtual int Id() const = 0;
  // Reads one text row (a line without its line break). True when the row was read; a
  // malformed row throws (DataRowError or another std::exception) instead of returning false.
  virtual bool ParseDataRow(std::string_view dataRowString, const UserData& userData) = 0;
  // Reads one binary row: the `length` bytes of `dataRowBytes` (the whole file) from
  // `startIndex`. Bytes left over at the end of the row are not checked. Throws like the text
  // form for a malformed row.
  virtual bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                            const UserData& userData) = 0;
};

}  // namespace appfw
