// Template and scene documents (the .prefab and .scene files), read with every component kind of
// the game registered. A tree that loads is written back out, and what is written must load again.

#include "engine/scene/Document.h"

#include <cstdlib>

#include "app/GameTypes.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Setup();
  Brindle::RegisterGameTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzsupport::Text(data, size);
  // Objects are made inside a world, as when the game loads them; detached, no hook runs.
  engine::World world;
  std::vector<engine::FieldError> errors;
  if (auto root = engine::LoadTemplateText("Fuzz.prefab", text, errors)) {
    const std::string written = engine::WriteTree(*root).dump();
    std::vector<engine::FieldError> again;
    // References to outside the tree are written in a form no document accepts; nothing else
    // written may be refused.
    if (written.find("\"outside\"") == std::string::npos &&
        !engine::LoadTemplateText("Fuzz.prefab", written, again)) {
      std::abort();
    }
  }
  errors.clear();
  engine::LoadSceneText("Fuzz.scene", text, errors);
  return 0;
}
