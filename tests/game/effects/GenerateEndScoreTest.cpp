/*
 * Runs the end-score builder inside a battle world and checks the row of blocks it grows over time
 * from two inactive templates. Each test loads a scene from JSON text, pumps frames until the
 * builder's counter reaches a wanted number, then reads the result from the builder's child list.
 * The first test covers count, order, labels, materials and spacing, the second covers templates
 * that carry no label.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/TextLabel.h"
#include "game/effects/GenerateEndScore.h"
#include "tests/game/entities/GameWorld.h"

namespace {

using Brindle::GenerateEndScore;
using engine::SceneObject;
using engine::Vec3;

// The builder as the battle scene holds it: the two shipped block templates placed inactive
// under it, the even one standing at the anchor.
constexpr const char* BuilderScene = R"({
  "name": "Main",
  "objects": [
    { "name": "EndScore", "position": [0, 0, 50],
      "components": [ { "kind": "GenerateEndScore",
                        "go": { "ref": "EndScore/EvenBlock" }, "go1": { "ref": "EndScore/OddBlock" } } ],
      "children": [
        { "template": "Assets/Project/Prefabs/EndScoreBlock_B.prefab", "name": "EvenBlock", "active": false,
          "position": [1, 2, 100] },
        { "template": "Assets/Project/Prefabs/EndScoreBlock_A.prefab", "name": "OddBlock", "active": false,
          "position": [-7, 0, 0] } ] }
  ]
})";

class GenerateEndScoreTest : public gametest::GameWorld {
 protected:
  // The built blocks, in the order they were made (the two templates come first).
  static std::vector<SceneObject*> Blocks(const SceneObject& builder) {
    std::vector<SceneObject*> out;
    // Children 0 and 1 are the templates from the scene text, so block k ends up at index k - 1 of
    // the result. With nothing built yet the loop does not run and the list is empty.
    for (std::size_t i = 2; i < builder.Children().size(); ++i) out.push_back(builder.Children()[i].get());
    return out;
  }
  static std::string Label(const SceneObject& block) {
    const auto* label = block.GetComponentInChildren<engine::TextLabel>();
    return label != nullptr ? label->Text() : "<no label>";
  }
  static std::string Material(const SceneObject& block) {
    const auto* mesh = block.GetComponentInChildren<engine::MeshRenderer>();
    // The empty check must come before front(), and the fallback text turns a missing mesh into a
    // failed comparison.
    return mesh != nullptr && !mesh->Materials().empty() ? mesh->Materials().front().name : "<no mesh>";
  }
};

TEST_F(GenerateEndScoreTest, BuildsOneHundredSeventyAlternatingNumberedBlocksFromTheAnchor) {
  SceneObject* builderObject = LoadObjects(BuilderScene).front();
  auto* builder = builderObject->GetComponent<GenerateEndScore>();
  ASSERT_NE(builder, nullptr);
  // The odd template stands 8 units away in x, so blocks measured from it would fail the position
  // checks.
  const Vec3 anchor = builderObject->FindChild("EvenBlock")->GetTransform().Position();

  // Building runs on scaled time: a stopped clock builds nothing.
  engine::Time::SetTimeScale(0.0f);
  Frame(30);
  EXPECT_EQ(builder->CurNum, 0);
  // The clock has to run again before the waits below, as the counter stays at 0 while it is
  // stopped.
  engine::Time::SetTimeScale(1.0f);

  // Block 1 comes from the odd template, one interval past the anchor, labelled 100.
  ASSERT_TRUE(PumpUntil([&] { return builder->CurNum >= 1; }));
  ASSERT_EQ(Blocks(*builderObject).size(), 1u);
  EXPECT_EQ(Blocks(*builderObject)[0]->Name(), "OddBlock");

  ASSERT_TRUE(PumpUntil([&] { return builder->CurNum >= GenerateEndScore::BlockCount; }));
  // Extra frames after the last block give a builder that fails to stop the chance to show a
  // 171st.
  Frame(30);
  EXPECT_EQ(builder->CurNum, 170) << "no block after the 170th";
  const std::vector<SceneObject*> blocks = Blocks(*builderObject);
  ASSERT_EQ(blocks.size(), 170u);
  for (int k = 1; k <= 170; ++k) {
    const SceneObject& block = *blocks[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE("block " + std::to_string(k));
    const bool even = k % 2 == 0;
    EXPECT_EQ(block.Name(), even ? "EvenBlock" : "OddBlock");
    // The name alone could be set afterwards; the material shows which template was really copied.
    EXPECT_EQ(Material(block), even ? "EndScoreBlock_B" : "EndScoreBlock_A");
    EXPECT_TRUE(block.ActiveInHierarchy());
    EXPECT_EQ(block.Parent(), builderObject);
    EXPECT_EQ(Label(block), std::to_string(k * 100)) << "no digit grouping either";
    // Block 2, for example, is even, reads 200 and stands 31.2 past the anchor in z, with x and y
    // unchanged.
    const Vec3 expected = anchor + static_cast<float>(k) * Vec3{0, 0, 15.6f};
    const Vec3 at = block.GetTransform().Position();
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    // The tolerance is wider in z because the values reach into the thousands, where floats are
    // coarser.
    EXPECT_NEAR(at.z, expected.z, 1e-2f);
  }
  EXPECT_NEAR(blocks.back()->GetTransform().Position().z - anchor.z, 2652.0f, 1e-2f);
  // The templates themselves stay as they were.
  EXPECT_FALSE(builderObject->FindChild("EvenBlock")->ActiveSelf());
}

TEST_F(GenerateEndScoreTest, BlockTemplateWithoutLabelIsBuiltAndReported) {
  SceneObject* builderObject = LoadObjects(R"({
    "name": "Main",
    "objects": [
      { "name": "EndScore",
        "components": [ { "kind": "GenerateEndScore",
                          "go": { "ref": "EndScore/PlainEven" }, "go1": { "ref": "EndScore/PlainOdd" } } ],
        "children": [ { "name": "PlainEven", "active": false }, { "name": "PlainOdd", "active": false } ] } ]
  })")
                                   .front();
  auto* builder = builderObject->GetComponent<GenerateEndScore>();
  engine::LogCapture log;
  // Two blocks are enough to use both templates, the odd one for block 1 and the even one for
  // block 2.
  ASSERT_TRUE(PumpUntil([&] { return builder->CurNum >= 2; }));
  EXPECT_EQ(Blocks(*builderObject).size(), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no text label"));
}

}  // namespace
