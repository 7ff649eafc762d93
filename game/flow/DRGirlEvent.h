#pragma once

// One row of the GirlEvent table: seven integers. The table is loaded at boot and kept; nothing
// in the game reads its rows yet.
//
// Text row (tab-separated decimal integers) and binary row (seven 7-bit int32 values), both in
// the order Id, Type, Level, TriggerValue, Gold, Favorability, Story.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "appfw/datatable/BinaryRowWriter.h"
#include "appfw/datatable/IDataRow.h"

namespace Brindle {

class DRGirlEvent final : public appfw::IDataRow {
 public:
  int Id() const override { return m_id; }
  bool ParseDataRow(std::string_view dataRowString, const appfw::UserData& userData) override;
  bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes, int startIndex, int length,
                    const appfw::UserData& userData) override;

  std::int32_t Type() const { return m_type; }
  void SetType(std::int32_t value) { m_type = value; }
  std::int32_t Level() const { return m_level; }
  void SetLevel(std::int32_t value) { m_level = value; }
  std::int32_t TriggerValue() const { return m_triggerValue; }
  void SetTriggerValue(std::int32_t value) { m_triggerValue = value; }
  std::int32_t Gold() const { return m_gold; }
  void SetGold(std::int32_t value) { m_gold = value; }
  std::int32_t Favorability() const { return m_favorability; }
  void SetFavorability(std::int32_t value) { m_favorability = value; }
  std::int32_t Story() const { return m_story; }
  void SetStory(std::int32_t value) { m_story = value; }

  // Writes the row in the binary form that ParseDataRow reads (without the length prefix).
  void WriteDataRow(appfw::BinaryRowWriter& writer) const;
  // The row in the text form (no line break).
  std::string FormatDataRow() const;

 private:
  // The seven columns in their order, Id first.
  static constexpr std::size_t ColumnCount = 7;
  void Assign(const std::array<std::int32_t, ColumnCount>& values);

  int m_id = 0;
  std::int32_t m_type = 0;
  std::int32_t m_level = 0;
  std::int32_t m_triggerValue = 0;
  std::int32_t m_gold = 0;
  std::int32_t m_favorability = 0;
  std::int32_t m_story = 0;
};

}  // namespace Brindle
