#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "appfw/datatable/DataTable.h"
#include "game/flow/DRGirlEvent.h"
#include "game/flow/DRLevel.h"

namespace fuzzsupport {

// Reads `data` as a table file into both of the game's row classes, in its binary or text form.
inline void ReadTables(const std::uint8_t* data, std::size_t size, bool binary) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  appfw::DataTable<Brindle::DRLevel> levels("Brindle.DRLevel", "");
  levels.ParseData(bytes, binary, appfw::UserData{}, error);
  appfw::DataTable<Brindle::DRGirlEvent> events("Brindle.DRGirlEvent", "");
  events.ParseData(bytes, binary, appfw::UserData{}, error);
}

}  // namespace fuzzsupport
