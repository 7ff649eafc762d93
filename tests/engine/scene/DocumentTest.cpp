/*
 * Checks reading object trees and scenes from JSON documents and writing them back. Good fixtures
 * are loaded and their names, transforms, components and references compared one by one; bad ones
 * must give no tree and an error that names the file and the place. Written trees are read and
 * written again, so the two texts can be compared. The fixture first registers the test component
 * kinds and sets the asset root, since documents refer to kinds by name and to nested templates by
 * asset path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/TestKinds.h"
#include "tests/support/TempDir.h"

namespace {

using testkinds::TestFields;
using testkinds::TestLink;
using testkinds::TestOther;

const std::filesystem::path Fixtures = std::filesystem::path(BRINDLE_FIXTURES_DIR) / "templates";

class Document : public testing::Test {
 protected:
  void SetUp() override {
    testkinds::RegisterTestKinds();
    engine::Paths::SetAssetsDir(Fixtures);
  }
  // The asset root is global, so it is reset for the tests that follow.
  void TearDown() override { engine::Paths::SetAssetsDir(std::nullopt); }

  // Joins the errors one per line, so that a failing check prints them all and a search for a
  // fragment covers them all.
  static std::string Describe(const std::vector<engine::FieldError>& errors) {
    std::string all;
    for (const auto& e : errors) all += engine::FormatFieldError(e) + "\n";
    return all;
  }

  // For documents that must load without errors. The expectation does not stop the test, so
  // callers still check the returned tree for null before using it.
  std::unique_ptr<engine::SceneObject> LoadOk(const std::filesystem::path& file) {
    std::vector<engine::FieldError> errors;
    auto root = engine::LoadTemplateDocument(file, errors);
    EXPECT_TRUE(errors.empty()) << Describe(errors);
    return root;
  }
};

TEST_F(Document, TemplateWithNestedTemplatesAndOverrides) {
  const auto root = LoadOk(engine::AssetFile("Assets/Project/Prefabs/Level.prefab"));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "Level");
  ASSERT_EQ(root->Children().size(), 2u);

  const engine::SceneObject* wall = root->FindChild("Wall_1");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->GetTransform().LocalPosition(), (engine::Vec3{0, 0, 120}));
  EXPECT_EQ(wall->GetTransform().LocalScale(), (engine::Vec3{2, 2, 2}));
  EXPECT_EQ(wall->Layer(), 3);
  const engine::Vec3 euler = wall->GetTransform().LocalEulerAngles();
  EXPECT_NEAR(euler.y, 90.0f, 1e-3);
  ASSERT_NE(wall->GetComponent<TestOther>(), nullptr);
  EXPECT_EQ(wall->GetComponent<TestOther>()->value, 7);

  // A placed template keeps its own fields, takes the placement's name and position, and its
  // internal references point at its own copy.
  const engine::SceneObject* piece = root->FindChild("Wall_1/Piece_1");
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->GetTransform().LocalPosition(), (engine::Vec3{-1, 0.5f, 0}));
  EXPECT_EQ(piece->GetComponent<TestFields>()->label, "piece");
  EXPECT_FLOAT_EQ(piece->GetComponent<TestFields>()->speed, 2.0f);
  EXPECT_EQ(piece->GetComponent<TestLink>()->target.Get(), piece->FindChild("Tip"));
  EXPECT_EQ(piece->GetComponent<TestLink>()->fields.Get(), piece->GetComponent<TestFields>());

  // The second placement: overrides of the root's and a child's components, an outer reference
  // replacing the template's own, added components and children, and the active flag.
  const engine::SceneObject* coin = root->FindChild("Coin_1");
  ASSERT_NE(coin, nullptr);
  EXPECT_FALSE(coin->ActiveSelf());
  const auto* coinFields = coin->GetComponent<TestFields>();
  EXPECT_EQ(coinFields->label, "coin");
  EXPECT_EQ(coinFields->count, 3);
  EXPECT_FLOAT_EQ(coinFields->speed, 2.0f);  // not overridden
  EXPECT_EQ(coin->GetComponent<TestLink>()->target.Get(), wall);
  EXPECT_EQ(coin->GetComponent<TestLink>()->fields.Get(), coinFields);  // still its own
  EXPECT_EQ(coin->FindChild("Tip")->GetComponent<TestOther>()->value, 9);
  // The same child in the other placement keeps the value 4, so overriding one copy to 9 leaves
  // the other alone.
  EXPECT_EQ(piece->FindChild("Tip")->GetComponent<TestOther>()->value, 4);
  std::vector<TestOther*> others;
  coin->GetComponents(others);
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0]->value, 1);
  EXPECT_NE(coin->FindChild("Extra"), nullptr);
  EXPECT_NE(coin->FindChild("Tip"), nullptr);

  // References of the root resolve into nested templates and through component kinds.
  const auto* link = root->GetComponent<TestLink>();
  // The path runs through a placed template: Tip is an object from inside Piece_1, reached from
  // the outer document.
  EXPECT_EQ(link->target.Get(), root->FindChild("Wall_1/Piece_1/Tip"));
  EXPECT_EQ(link->fields.Get(), coinFields);
  ASSERT_EQ(link->targets.size(), 3u);
  EXPECT_EQ(link->targets[0].Get(), wall);
  EXPECT_EQ(link->targets[1].Get(), coin->FindChild("Extra"));
  // An unset entry keeps its place in the list instead of being dropped, which is why the size
  // above is 3.
  EXPECT_FALSE(link->targets[2].IsValid());
}

struct BadDocument {
  const char* file;
  const char* fragment;  // expected in one of the errors
};

class BadDocuments : public Document, public testing::WithParamInterface<BadDocument> {};

TEST_P(BadDocuments, GiveNoTreeAndAnErrorNamingFileAndPlace) {
  // Taken as a baseline because the counter is shared by the whole process and need not be 0 here.
  const int liveBefore = TestFields::Live();
  std::vector<engine::FieldError> errors;
  auto root = engine::LoadTemplateDocument(Fixtures / "bad" / GetParam().file, errors);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(TestFields::Live(), liveBefore);  // nothing half-built is kept
  // One load can report several errors, so the search covers them all. The table lists
  // nested_bad.prefab twice for this reason: once for the error inside the placed template and
  // once for the placement that fails because of it.
  const std::string all = Describe(errors);
  EXPECT_NE(all.find(GetParam().fragment), std::string::npos) << all;
}

// Places read as object path, slash, component kind, dot, field, as in Wall_1/TestFields.speed.
// For a component on the root the object path is left out, giving TestFields.list[1].big.
INSTANTIATE_TEST_SUITE_P(
    Table, BadDocuments,
    testing::Values(
        BadDocument{"unknown_kind.prefab",
                    "unknown_kind.prefab: Wall_1: components[0]: unknown component kind 'NoSuchKind'"},
        BadDocument{"missing_kind.prefab",
                    "missing_kind.prefab: Wall_1: components[0]: a component needs \"kind\""},
        BadDocument{"wrong_field_type.prefab",
                    "wrong_field_type.prefab: Wall_1/TestFields.speed: expected a number"},
        BadDocument{"unknown_field.prefab", "unknown_field.prefab: Wall_1/TestFields.sped: unknown field"},
        BadDocument{"unknown_object_key.prefab", "unknown_object_key.prefab: Wall_1: unknown key 'postion'"},
        BadDocument{"wrong_position.prefab",
                    "wrong_position.prefab: Wall_1.position: expected a list of 3 numbers"},
        BadDocument{"bad_root_field.prefab",
                    "bad_root_field.prefab: TestFields.list[1].big: expected an integer"},
        BadDocument{"dangling_ref.prefab",
                    "dangling_ref.prefab: Wall_1/TestLink.target: no object at 'Wall_9'"},
        BadDocument{
            "wrong_kind_ref.prefab",
            "wrong_kind_ref.prefab: Wall_1/TestLink.fields: component 'TestOther' at 'Wall_2' is not a "
            "testkinds::TestFields"},
        BadDocument{"missing_component_ref.prefab",
                    "missing_component_ref.prefab: Wall_1/TestLink.fields: 'Wall_2' has no component of type "
                    "testkinds::TestFields"},
        BadDocument{
            "missing_template.prefab",
            "missing_template.prefab: Coin_1: no template at 'Assets/Project/Prefabs/Missing.prefab'"},
        BadDocument{
            "cyclic.prefab",
            "template 'Assets/Project/Prefabs/CycleA.prefab' places itself: CycleA.prefab -> CycleB.prefab "
            "-> CycleA.prefab"},
        BadDocument{"nested_bad.prefab", "BadPiece.prefab: TestFields.count: expected an integer"},
        BadDocument{
            "nested_bad.prefab",
            "nested_bad.prefab: Piece_1: template 'Assets/Project/Prefabs/BadPiece.prefab' could not be "
            "loaded"},
        BadDocument{
            "override_missing_component.prefab",
            "override_missing_component.prefab: Coin_1: override 'Tip/TestFields': the template has no "
            "component 'TestFields' at 'Tip'"},
        BadDocument{"override_without_template.prefab",
                    "Coin_1: \"override\" only applies to a placed template"},
        BadDocument{"malformed.prefab", "malformed.prefab: not valid JSON: parse error at line 1"},
        BadDocument{"not_an_object.prefab", "not_an_object.prefab: expected an object, found a list"},
        BadDocument{"absent.prefab", "absent.prefab: no such file"}));

TEST_F(Document, WrittenTreeReadsBackTheSame) {
  const auto original = LoadOk(engine::AssetFile("Assets/Project/Prefabs/Level.prefab"));
  ASSERT_NE(original, nullptr);
  const nlohmann::json written = engine::WriteTree(*original);

  testsupport::TempDir dir;
  const auto file = dir.Path() / "Written.prefab";
  std::ofstream(file) << written.dump(2);
  const auto reread = LoadOk(file);
  ASSERT_NE(reread, nullptr);
  const nlohmann::json again = engine::WriteTree(*reread);
  // The comparison is between two written forms, not with the fixture, which need not look like
  // the writer's output.
  EXPECT_EQ(again, written) << again.dump(2) << "\n---\n" << written.dump(2);

  // Equal text could still hide a reference lost in both writes, so two of them are checked on the
  // reread tree itself.
  const auto* link = reread->GetComponent<TestLink>();
  EXPECT_EQ(link->target.Get(), reread->FindChild("Wall_1/Piece_1/Tip"));
  EXPECT_EQ(link->fields.Get(), reread->FindChild("Coin_1")->GetComponent<TestFields>());
}

TEST_F(Document, RotationsReadBackAndWriteTheSameTextEveryTime) {
  // Angles that another set of angles describes as well (pitch past 90) are where writes drifted.
  for (const char* euler : {"[91, 0, 0]", "[-30, 400, 12.5]", "[0, 0, 0.1]", "[180, 90, 270]"}) {
    SCOPED_TRACE(euler);
    std::vector<engine::FieldError> errors;
    // With [91, 0, 0] the text becomes a root R whose only child C has that rotation, so the
    // angles pass through a child's transform.
    const std::string text =
        std::string(R"({"name": "R", "children": [{"name": "C", "euler": )") + euler + "}]}";
    const auto first = engine::LoadTemplateText("R.prefab", text, errors);
    ASSERT_NE(first, nullptr);
    const std::string written = engine::WriteTree(*first).dump();
    const auto second = engine::LoadTemplateText("R.prefab", written, errors);
    ASSERT_NE(second, nullptr);
    // The text is compared with the first write, so any drift in one cycle of reading and writing
    // shows up.
    EXPECT_EQ(engine::WriteTree(*second).dump(), written);
    const engine::Quat a = first->FindChild("C")->GetTransform().LocalRotation();
    const engine::Quat b = second->FindChild("C")->GetTransform().LocalRotation();
    // A tolerance would hide small drift, so the components are compared with ==.
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) << "the same rotation, bit for bit";
  }
  std::vector<engine::FieldError> errors;
  const auto ninetyOne =
      engine::LoadTemplateText("R.prefab", R"({"name": "R", "euler": [91, 0, 0]})", errors);
  ASSERT_NE(ninetyOne, nullptr);
  // The loop above would accept another set of angles for the same rotation; this requires the
  // very numbers that were read.
  EXPECT_EQ(engine::WriteTree(*ninetyOne).at("euler"), nlohmann::json::parse("[91, 0, 0]"));
}

TEST_F(Document, HugeNumbersAndDeepNestingAreLoadErrorsNamingTheFile) {
  std::string deep = R"({"name": "Deep")";
  // Each round opens a list and an object, two levels, so 10000 rounds plus the outermost object
  // make 20001 levels.
  for (int i = 0; i < 10000; ++i) deep += R"(, "children": [{"name": "C")";
  for (int i = 0; i < 10000; ++i) deep += "}]";
  deep += "}";
  struct Case {
    std::string text;
    const char* fragment;
  };
  // 1e400 is above the largest double, about 1.8e308, so the number itself is rejected and the
  // text is reported as invalid JSON.
  const Case cases[] = {
      {R"({"name": "Big", "position": [1e400, 0, 0]})", "not valid JSON"},
      {deep, "nests 20001 levels deep, more than the 256 allowed"},
  };
  // Each text is tried twice, as a template and as the single object of a scene; both must fail
  // with exactly one error whose path is the file name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    std::vector<engine::FieldError> errors;
    EXPECT_EQ(engine::LoadTemplateText("Level_09.prefab", c.text, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "Level_09.prefab");
    EXPECT_NE(errors[0].message.find(c.fragment), std::string::npos) << errors[0].message;

    errors.clear();
    const std::string scene = R"({"name": "Main", "objects": [)" + c.text + "]}";
    EXPECT_FALSE(engine::LoadSceneText("Main.scene", scene, errors).has_value());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "Main.scene");
  }
}

TEST_F(Document, WriterMarksReferencesOutsideTheTreeAndDisabledComponents) {
  // Declared before root so that it is destroyed after the tree whose link points at it.
  engine::SceneObject outside("Elsewhere");
  engine::SceneObject root("Root");
  auto& link = root.CreateChild("Child").AddComponent<TestLink>();
  link.target = &outside;
  // The reference runs upwards, from the child to a component of the root, and still counts as
  // inside the tree.
  link.fields = &root.AddComponent<TestFields>();
  link.SetEnabled(false);
  const nlohmann::json written = engine::WriteTree(root);
  const auto& fields = written.at("children")[0].at("components")[0];
  // A target outside the tree has no path in it, so it is written by name under a key of its own.
  EXPECT_EQ(fields.at("target"), (nlohmann::json{{"outside", "Elsewhere"}}));
  // A component reference takes two parts, the path of its object and its kind.
  EXPECT_EQ(fields.at("fields"), (nlohmann::json{{"ref", ""}, {"component", "TestFields"}}));
  EXPECT_EQ(fields.at("_enabled"), false);  // shown as a comment: documents do not set it
}

TEST_F(Document, SceneDocumentBecomesAScene) {
  engine::World world;
  engine::Scene* scene = engine::LoadSceneDocument(world, Fixtures / "Project/Scenes/Sample.scene");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->Name(), "Sample");
  ASSERT_EQ(scene->Roots().size(), 3u);
  EXPECT_EQ(scene->Roots()[0]->Name(), "Player");
  EXPECT_EQ(scene->Roots()[0]->GetScene(), scene);
  // The second root links into the first, so references resolve across the whole scene and not
  // just within one root.
  const auto* link = scene->Roots()[1]->GetComponent<TestLink>();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->target.Get(), scene->Roots()[0]->FindChild("Tail"));
  EXPECT_EQ(link->fields.Get(), scene->Roots()[0]->GetComponent<TestFields>());
  // Its references were set before its hooks ran.
  EXPECT_TRUE(link->sawTargetAtCreation);
  EXPECT_TRUE(link->sawFieldsAtCreation);
  // The roots enter together: a later root is already in the scene when an earlier one is created.
  EXPECT_EQ(link->rootsAtCreation, 3u);
  const engine::SceneObject& piece = *scene->Roots()[2];
  EXPECT_EQ(piece.GetTransform().LocalPosition(), (engine::Vec3{0, 0, 5}));
  EXPECT_EQ(piece.GetComponent<TestLink>()->target.Get(), piece.FindChild("Tip"));
}

TEST_F(Document, BrokenSceneCreatesNoSceneAndLogs) {
  engine::World world;
  engine::LogCapture log;
  // Output is muted just for the load that fails; the capture above still records the error
  // checked below.
  engine::Log::SetPrinting(false);
  engine::Scene* scene = engine::LoadSceneDocument(world, Fixtures / "bad/bad_scene.scene");
  engine::Log::SetPrinting(true);
  EXPECT_EQ(scene, nullptr);
  // The failed load must leave no empty scene behind in the world.
  EXPECT_TRUE(world.Scenes().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "bad_scene.scene: Rig/TestLink.target: no object at 'Player/Tail'"));
}

}  // namespace
