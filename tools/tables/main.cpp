/*
 * Silences the engine's log, then runs the table tool on the arguments and exits with its code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tools/tables/TablesTool.h"

int main(int argc, char** argv) {
  engine::Log::SetPrinting(false);  // the tool reports its own errors
  std::vector<std::string> args(argv + 1, argv + argc);
  return Brindle::TablesTool::Run(args, std::cout, std::cerr);
}
