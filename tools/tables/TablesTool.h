#pragma once

// brindle-tables: turns a data table's text source into the binary form the game ships, and a
// binary table back into text. It parses with the game's own row classes, so a file it accepts
// is one the game reads.
//
//   brindle-tables compile ROWCLASS IN.txt OUT.bytes
//   brindle-tables dump ROWCLASS IN.bytes          (the text form on standard output)
//
// ROWCLASS is Level or GirlEvent.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Brindle {

class TablesTool {
 public:
  // Whether the tool knows the row class ("Level", "GirlEvent").
  static bool IsKnownRowClass(std::string_view rowClass);
  // The header comment line the text form starts with, naming the columns (no line break).
  static std::string HeaderLine(std::string_view rowClass);

  // The binary table file for the text table `text`. Throws std::runtime_error naming `source`,
  // the row and the problem for a row that does not parse, and for an unknown row class.
  static std::vector<std::uint8_t> Compile(std::string_view rowClass, std::string_view text,
                                           std::string_view source);
  // The text form of the binary table `bytes`: the header line, then one line per row, each
  // ending in a line feed. Throws std::runtime_error like Compile, also for a value that the
  // text form cannot hold.
  static std::string Dump(std::string_view rowClass, std::span<const std::uint8_t> bytes,
                          std::string_view source);

  // The command line above. Returns the exit code: 0 done, 1 the input could not be read or
  // parsed or the output not written (the old output file is then left as it was), 2 usage.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

}  // namespace Brindle
