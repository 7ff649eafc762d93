#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/platform/Paths.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"
#include "tests/support/TempDir.h"
#include "ui/ForceUpdatePopup.h"
#include "ui/LoadingPage.h"

namespace {

// The shipped start-up scene, with the two built-in forms placed straight from the templates the
// build data names, as the boot places them (no form manager).
class BuiltinFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brindle::RegisterGameTypes();
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::SetUrlOpenerForTesting([this](const std::string& url) {
      m_opened.push_back(url);
      return true;
    });
    m_world.emplace();
    ASSERT_NE(
        engine::LoadSceneDocument(*m_world, engine::Paths::AssetsDir() / "Project/Scenes/Launcher.scene"),
        nullptr);
    Frame();
    ASSERT_NE(Brindle::GameEntry::BuiltinData(), nullptr);
    Brindle::GameEntry::BuiltinData()->InitBuildInfo();
  }
  void TearDown() override {
    m_world.reset();
    engine::SetUrlOpenerForTesting(nullptr);
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frame() { m_world->RunFrame(1.0f / 60.0f); }

  template <class Form>
  Form* Place(const std::string& assetPath) {
    engine::SceneObject* root = m_world->Find("UIRoot");
    EXPECT_NE(root, nullptr);
    engine::SceneObject* placed = Brindle::GameEntry::Resource()->Templates().Instantiate(assetPath, *root);
    EXPECT_NE(placed, nullptr) << assetPath;
    Frame();  // its components start
    return placed ? placed->GetComponent<Form>() : nullptr;
  }

  testsupport::TempDir m_data;
  std::optional<engine::World> m_world;
  std::vector<std::string> m_opened;
};

TEST_F(BuiltinFormsTest, LoadingPageShowsTheBarAndExactlyTheText) {
  auto* page = Place<Brindle::LoadingPage>(Brindle::GameEntry::BuiltinData()->LoadingPage());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->Progress(), nullptr);
  ASSERT_NE(page->ProgressText(), nullptr);
  page->SetProgress(0.25f, "3/10, 1.50 MB/6.00 MB, 25%, 0 Bytes/s");
  EXPECT_FLOAT_EQ(page->Progress()->Value(), 0.25f);
  EXPECT_EQ(page->ProgressText()->GetText(), "3/10, 1.50 MB/6.00 MB, 25%, 0 Bytes/s");
  page->UpdateProgress(0.5f);
  EXPECT_FLOAT_EQ(page->Progress()->Value(), 0.5f);
  EXPECT_EQ(page->ProgressText()->GetText(), "50.00%");
}

// Placed from its template, the popup's buttons still reach Accept and Cancel.
TEST_F(BuiltinFormsTest, ForceUpdatePopupButtonsOpenTheStoreAndQuit) {
  auto* popup = Place<Brindle::ForceUpdatePopup>(Brindle::GameEntry::BuiltinData()->ForceUpdatePopup());
  ASSERT_NE(popup, nullptr);
  engine::SceneObject& object = popup->Owner();
  auto button = [&](std::string_view path) -> engine::Button* {
    engine::SceneObject* child = object.FindChild(path);
    return child ? child->GetComponent<engine::Button>() : nullptr;
  };
  engine::Button* accept = button("Panel/Accept");
  engine::Button* cancel = button("Panel/Cancel");
  ASSERT_NE(accept, nullptr);
  ASSERT_NE(cancel, nullptr);

  accept->Press();
  ASSERT_TRUE(Brindle::GameEntry::BuiltinData()->BuildInfo());
  EXPECT_EQ(m_opened,
            std::vector<std::string>{Brindle::GameEntry::BuiltinData()->BuildInfo()->AndroidAppUrl});
  EXPECT_FALSE(m_world->QuitRequested());
  EXPECT_TRUE(object.ActiveSelf());  // the popup stays

  cancel->Press();
  EXPECT_TRUE(m_world->QuitRequested());
  EXPECT_EQ(m_world->ExitCode(), 0);
}

TEST_F(BuiltinFormsTest, AcceptWithoutAStoreAddressDoesNothing) {
  Brindle::GameEntry::BuiltinData()->SetBuildInfoTextAsset("");
  Brindle::GameEntry::BuiltinData()->InitBuildInfo();  // no build information at all
  auto* popup = Place<Brindle::ForceUpdatePopup>(Brindle::GameEntry::BuiltinData()->ForceUpdatePopup());
  ASSERT_NE(popup, nullptr);
  popup->Accept();
  EXPECT_TRUE(m_opened.empty());
  EXPECT_FALSE(m_world->QuitRequested());
}

}  // namespace
