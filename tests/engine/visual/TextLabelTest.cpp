/*
 * Checks a text label's change counter and its trip through document text. SetText is compared by
 * version before and after, while the second test loads a label, clones it, reads the clone's
 * fields and writes it out again. Bad values must make the load return null with a single error
 * naming the field.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Clone.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/TextLabel.h"
#include "engine/visual/VisualKinds.h"

namespace {

using engine::TextLabel;

// Code that watches TextVersion can skip work while it stays the same, so setting an equal text
// must leave it alone. The test relies only on the version growing, not on its step.
TEST(TextLabel, SetTextCountsOnlyRealChanges) {
  TextLabel label;
  label.SetText("1000");
  const auto version = label.TextVersion();
  label.SetText("1000");
  EXPECT_EQ(label.TextVersion(), version);
  label.SetText("第2关");
  EXPECT_EQ(label.Text(), "第2关");
  EXPECT_GT(label.TextVersion(), version);
}

// The fields are read from the clone, so both loading and cloning have to carry them.
TEST(TextLabel, FieldsLoadCloneAndRefuseImpossibleValues) {
  engine::RegisterVisualComponents();
  std::vector<engine::FieldError> errors;
  const auto block = engine::LoadTemplateText(
      "Block.prefab",
      R"({"components": [{"kind": "TextLabel", "text": "500", "size": 0.8, "color": "#00FF00",
                          "alignment": "right", "billboard": true}]})",
      errors);
  ASSERT_NE(block, nullptr) << engine::FormatFieldErrors(errors);
  const auto copy = engine::CloneTree(*block);
  const auto* label = copy->GetComponent<TextLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Text(), "500");
  EXPECT_EQ(label->size, 0.8f);
  EXPECT_EQ(label->color, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(label->alignment, engine::LabelAlignment::Right);
  EXPECT_TRUE(label->billboard);
  // The writer gives the words back, so an inspected tree reads like its template.
  const auto written = engine::WriteTree(*copy);
  // The search text has no space after the colon, so it matches only the compact form that dump()
  // gives without an indent.
  EXPECT_EQ(written.dump().find("\"alignment\":\"right\"") != std::string::npos, true) << written.dump();

  struct Case {
    const char* fields;
    const char* path;
  };
  const Case cases[] = {
      {R"("size": 0)", "Bad.prefab: TextLabel.size"},
      {R"("size": -1)", "Bad.prefab: TextLabel.size"},
      {R"("alignment": "middle")", "Bad.prefab: TextLabel.alignment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Errors from the previous case would otherwise break the count of one below.
    errors.clear();
    const std::string text = std::string(R"({"components": [{"kind": "TextLabel", )") + c.fields + "}]}";
    EXPECT_EQ(engine::LoadTemplateText("Bad.prefab", text, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u) << engine::FormatFieldErrors(errors);
    EXPECT_EQ(errors[0].path, c.path);
  }
}

}  // namespace
