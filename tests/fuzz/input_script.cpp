// Pointer scripts (--input FILE): a JSON timeline of pointer events.

#include "engine/input/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    engine::InputScript::Parse(fuzzsupport::Text(data, size), "fuzz.json");
  } catch (const engine::InputScriptError&) {  // NOLINT(bugprone-empty-catch): the refusal is the answer
  }
  return 0;
}
