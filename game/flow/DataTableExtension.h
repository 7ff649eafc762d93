#pragma once

// The game's side of the data tables: which row class a table name stands for, the request that
// loads a table through the data table service, and the small text parsers row classes use.
// Parsers throw appfw::DataRowError for text they cannot read; the service turns that into the
// failure of the table.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/base/UserData.h"
#include "appfw/datatable/DataRowFactory.h"
#include "engine/core/Math.h"
#include "game/flow/TableValueTypes.h"

namespace appfw {
class DataTableComponent;
}

namespace Brindle {

class DataTableExtension {
 public:
  // Row class names are this prefix followed by the table name's first part ("Brindle.DRLevel").
  static constexpr std::string_view DataRowClassPrefixName = "Brindle.DR";
  // Column separators of text rows: the horizontal tab.
  static constexpr std::string_view DataSplitSeparators = "\t";
  // Stripped from both ends of every text column: the double quote.
  static constexpr std::string_view DataTrimSeparators = "\"";

  // The factory of the row class registered under `className` ("Brindle.DRLevel",
  // "Brindle.DRGirlEvent"); null when there is none.
  static const appfw::DataRowFactory* GetDataRowType(std::string_view className);

  // Maps `dataTableName` ("Level", or "Level_Second" for a table named "Second" of the same row
  // class) to its row class, creates the table and asks `dataTableComponent` to read
  // `dataTableAssetName` into it with priority 100 and `userData`. The outcome arrives as the
  // service's load events. An invalid name, an unknown row class or a missing service is a
  // warning and nothing is loaded (no event follows).
  static void LoadDataTable(appfw::DataTableComponent* dataTableComponent, std::string_view dataTableName,
                            std::string_view dataTableAssetName, const appfw::UserData& userData);

  // The columns of a text row: split at every tab (empty columns kept), double quotes stripped
  // from both ends of each.
  static std::vector<std::string_view> SplitDataRow(std::string_view dataRowString);

  // Numbers in the C locale: optional sign, surrounding blanks allowed, nothing else.
  static std::int32_t ParseInt32(std::string_view text);
  static float ParseFloat(std::string_view text);
  static double ParseDouble(std::string_view text);

  // Empty text gives an empty array; otherwise the pieces between commas, empty pieces kept.
  static std::vector<std::string> ParseStringArray(std::string_view value);
  // Empty text gives an empty array; otherwise every comma-separated piece as a number.
  static std::vector<std::int32_t> ParseIntArray(std::string_view value);
  static std::vector<float> ParseFloatArray(std::string_view value);
  static std::vector<double> ParseDoubleArray(std::string_view value);
  // "r,g,b,a", each 0 to 255. Missing pieces are an error; extra pieces are ignored (also below).
  static Color32 ParseColor32(std::string_view value);
  // "r,g,b,a" as floats.
  static engine::Color ParseColor(std::string_view value);
  // "x,y,z,w".
  static engine::Quat ParseQuaternion(std::string_view value);
  // "x,y,width,height".
  static engine::Rect ParseRect(std::string_view value);
  static engine::Vec2 ParseVector2(std::string_view value);
  static engine::Vec3 ParseVector3(std::string_view value);
  static Vector4 ParseVector4(std::string_view value);
  // A brace-enclosed, comma-separated nested list ("{a,b,{c,d}}"): the elements of the outermost
  // list, each a string or a nested list. Empty pieces are dropped; pieces are not trimmed. An
  // outermost list that is not closed is an error.
  static ObjectList ParseObject(std::string_view value);
};

}  // namespace Brindle
