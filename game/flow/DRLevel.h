#pragma once

// One row of the Level table: a level's template and the colour stops of its grass, track and
// trees. Levels are addressed by their position in the table, not by Id.
//
// Text row (tab-separated): Id, Path, GrassGradual, TrackGradual, Distance, TreeColor; the two
// colour-stop columns are comma-separated lists. Binary row: Id (7-bit int32), Path (string),
// GrassGradual and TrackGradual (string arrays), Distance (7-bit int32), TreeColor (string).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appfw/datatable/BinaryRowWriter.h"
#include "appfw/datatable/IDataRow.h"

namespace Brindle {

class DRLevel final : public appfw::IDataRow {
 public:
  int Id() const override { return m_id; }
  bool ParseDataRow(std::string_view dataRowString, const appfw::UserData& userData) override;
  bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                    const appfw::UserData& userData) override;

  // The name of the level's template asset ("Level_01").
  const std::string& Path() const { return m_path; }
  void SetPath(std::string path) { m_path = std::move(path); }
  // Colour stops of the grass along the level, hexadecimal without "#" ("4caf50").
  const std::vector<std::string>& GrassGradual() const { return m_grassGradual; }
  void SetGrassGradual(std::vector<std::string> stops) { m_grassGradual = std::move(stops); }
  // Colour stops of the track, same form.
  const std::vector<std::string>& TrackGradual() const { return m_trackGradual; }
  void SetTrackGradual(std::vector<std::string> stops) { m_trackGradual = std::move(stops); }
  // Length of the level along the run (world units), over which the stops are spread.
  std::int32_t Distance() const { return m_distance; }
  void SetDistance(std::int32_t distance) { m_distance = distance; }
  // Colour of the trees, hexadecimal without "#".
  const std::string& TreeColor() const { return m_treeColor; }
  void SetTreeColor(std::string color) { m_treeColor = std::move(color); }

  // Writes the row in the binary form that ParseDataRow reads (without the length prefix).
  void WriteDataRow(appfw::BinaryRowWriter& writer) const;
  // The row in the text form (no line break). Throws appfw::DataRowError for a value the text
  // form cannot hold (a tab or line break, a comma inside a colour stop, quotes at a column's
  // ends, a list of one empty stop).
  std::string FormatDataRow() const;

 private:
  int m_id = 0;
  std::string m_path;
  std::vector<std::string> m_grassGradual;
  std::vector<std::string> m_trackGradual;
  std::int32_t m_distance = 0;
  std::string m_treeColor;
};

}  // namespace Brindle
