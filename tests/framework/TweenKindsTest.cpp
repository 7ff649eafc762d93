/*
 * Checks the path from document text to a working tween: a registry creates the component from its
 * kind name, and Reflect pulls its fields out of parsed JSON. Two kinds are read in full, one
 * moving a transform and one fading graphics. Registration has to come first, since creation by
 * name depends on it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFields.h"
#include "framework/TweenKinds.h"
#include "framework/TweenPosition.h"
#include "framework/UITweenAlpha.h"

namespace TovikFrameWork {
namespace {

TEST(TweenKinds, EveryMemberIsMadeByNameAndReadsItsEditorFields) {
  RegisterTweenComponents();
  RegisterTweenComponents();  // harmless twice
  for (const char* kind : {"TweenEuler", "TweenPosition", "TweenScale", "UITweenAlpha", "UITweenColor",
                           "UITweenEuler", "UITweenPosition", "UITweenScale", "UITweenSize"}) {
    EXPECT_NE(engine::ComponentRegistry::Create(kind), nullptr) << kind;
  }

  auto shake = engine::ComponentRegistry::Create("TweenPosition");
  const auto fields = nlohmann::json::parse(R"({
    "ModelType": 2, "IsPlayOnActive": true, "Duration": 0.1, "Delay": 0.5, "IgnoreTimeScale": true,
    "IsWorldSpace": true, "Source": [0, 0, 0], "Target": [0.2, 0.1, 0],
    "Curve": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]
  })");
  std::vector<engine::FieldError> errors;
  engine::JsonFieldReader reader(fields, errors, "CameraRig.prefab: View/TweenPosition");
  // Reflect has to run before CheckUnknownKeys, which can only tell leftover keys once the
  // component has asked for its own. An empty error list thus shows that each key in the text was
  // recognised.
  shake->Reflect(reader);
  reader.CheckUnknownKeys();
  EXPECT_TRUE(errors.empty()) << engine::FormatFieldErrors(errors);
  auto& position = static_cast<TweenPosition&>(*shake);
  // The document stores the mode as a number, here 2, so renumbering the enum would change the
  // meaning of saved data.
  EXPECT_EQ(position.ModelType, TweenModeType::PingPong);
  EXPECT_TRUE(position.IsPlayOnActive && position.IgnoreTimeScale && position.IsWorldSpace);
  EXPECT_FLOAT_EQ(position.Target.x, 0.2f);

  auto fade = engine::ComponentRegistry::Create("UITweenAlpha");
  // The keys follow the member names exactly: this tween has lower-case source and target, while
  // TweenPosition has them capitalised.
  const auto alphaFields = nlohmann::json::parse(
      R"({"source": 1, "target": 0, "EffectChild": true, "ImageOnly": false, "IncludeUnActive": true})");
  engine::JsonFieldReader alphaReader(alphaFields, errors, "Tip.prefab: UITweenAlpha");
  fade->Reflect(alphaReader);
  alphaReader.CheckUnknownKeys();
  EXPECT_TRUE(errors.empty()) << engine::FormatFieldErrors(errors);
  const auto& alpha = static_cast<UITweenAlpha&>(*fade);
  EXPECT_EQ(alpha.source, 1.0f);
  // ImageOnly is true by default, so false proves that the value was read.
  EXPECT_FALSE(alpha.ImageOnly);
}

}  // namespace
}  // namespace TovikFrameWork
