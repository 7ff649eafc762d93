// The data tables' binary form (the .bytes files the game ships).

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/Tables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::ReadTables(data, size, true);
  return 0;
}
