/*
 * Passes the command-line arguments, without the program name, to LevelTool::Run and exits with
 * its code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/level/LevelTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return Brindle::LevelTool::Run(args, std::cout, std::cerr);
}
