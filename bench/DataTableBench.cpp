// Loading a Level table of 10,000 rows: parsing the whole file into a table (binary form, as the
// game ships it, and the text source), the rows removed again between loads. Reports heap
// allocations per load beside the time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "appfw/datatable/BinaryRowWriter.h"
#include "appfw/datatable/DataTable.h"
#include "game/flow/DRLevel.h"
#include "tests/support/AllocCounter.h"

namespace {

using Brindle::DRLevel;

// Measures parsing one generated 10,000-row table, given either as tab-separated text or as binary
// rows. The binary input is made from the same text by parsing it once and writing every row back
// out, so both forms describe the same rows. The two benchmarks share one body and differ only in
// the bytes and the flag they hand to ParseData.
constexpr int RowCount = 10000;

std::string LevelText() {
  std::string text = "#Id\tPath\tGrassGradual\tTrackGradual\tDistance\tTreeColor\n";
  for (int i = 1; i <= RowCount; ++i) {
    // Ids are unique, and the distance cycles through 400 to 599: row 250 gets 400 + 50 = 450.
    text += std::to_string(i) + "\tLevel_" + std::to_string(i) + "\t7cb342,558b2f,33691e\tbdbdbd,9e9e9e\t" +
            std::to_string(400 + i % 200) + "\t2e7d32\n";
  }
  return text;
}

std::vector<std::uint8_t> LevelBytes(const std::string& text) {
  appfw::DataTable<DRLevel> table("Brindle.DRLevel", "");
  std::string error;
  table.ParseData(text, false, {}, error);
  std::vector<std::uint8_t> file;
  appfw::BinaryRowWriter writer;
  for (const DRLevel* row : table.GetAllDataRows()) {
    // One writer serves every row, so it must be emptied first or a row would be appended with its
    // predecessors' bytes.
    writer.Clear();
    row->WriteDataRow(writer);
    appfw::BinaryRowWriter::AppendRow(file, writer.Bytes());
  }
  return file;
}

void LoadLevelTable(benchmark::State& state, bool binary) {
  const std::string text = LevelText();
  const std::vector<std::uint8_t> bytes =
      binary ? LevelBytes(text) : std::vector<std::uint8_t>(text.begin(), text.end());
  appfw::DataTable<DRLevel> table("Brindle.DRLevel", "");
  std::string error;

  // Read once the input and the table exist, so building them is not counted.
  const std::uint64_t allocationsBefore = testsupport::AllocationCount();
  for (auto _ : state) {
    if (!table.ParseData(bytes, binary, {}, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();
    // Emptied so that the next load does not meet the same ids again. Pausing stops the clock but
    // not the allocation counter, so anything allocated here would still show in allocs_per_load.
    table.RemoveAllDataRows();
    state.ResumeTiming();
  }
  const std::uint64_t allocations = testsupport::AllocationCount() - allocationsBefore;
  const auto loads = static_cast<double>(state.iterations());
  state.counters["rows"] = RowCount;
  state.counters["allocs_per_load"] = static_cast<double>(allocations) / loads;
  // The rate is per input byte, and the two forms differ in size, so compare them by time per
  // load.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

void LoadLevelTableBinary(benchmark::State& state) {
  LoadLevelTable(state, true);
}
void LoadLevelTableText(benchmark::State& state) {
  LoadLevelTable(state, false);
}

BENCHMARK(LoadLevelTableBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLevelTableText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
