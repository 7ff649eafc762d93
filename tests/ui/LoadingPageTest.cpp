/*
 * Loads the launcher scene, places the loading page and the forced-update popup in it from their
 * templates, and checks their text, buttons and drawn pixels. SetUp() redirects process-wide state
 * (managers, settings, data directory, URL opener) before the scene loads, and TearDown() puts it
 * back once the world is gone. Place() is the common way in: it instantiates a form under UIRoot
 * and runs a frame before handing it over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/platform/Paths.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"
#include "tests/support/OffscreenGl.h"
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
    // Records each address instead of opening it, and reports success to the caller. The lambda
    // holds the fixture, so TearDown() has to remove it.
    engine::SetUrlOpenerForTesting([this](const std::string& url) {
      m_opened.push_back(url);
      return true;
    });
    m_world.emplace();
    m_world->AddSystem(m_ui);
    // Most tests here have no renderer; the drawing test turns this on once it has added one.
    m_ui.SetDrawing(false);
    ASSERT_NE(
        engine::LoadSceneDocument(*m_world, engine::Paths::AssetsDir() / "Project/Scenes/Launcher.scene"),
        nullptr);
    Frame();
    ASSERT_NE(Brindle::GameEntry::BuiltinData(), nullptr);
    Brindle::GameEntry::BuiltinData()->InitBuildInfo();
  }
  void TearDown() override {
    // The world goes first, while the managers, settings and data directory its objects may use
    // are still in place.
    m_world.reset();
    engine::SetUrlOpenerForTesting(nullptr);
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frame() { m_world->RunFrame(1.0f / 60.0f); }

  // Returns null when the template gives no object or the object has no Form, so callers assert on
  // the result before using it.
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
  engine::UiSystem m_ui;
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
  // This call writes its own text, the fraction as a percentage with two decimals: 0.5 becomes
  // 50.00%.
  page->UpdateProgress(0.5f);
  EXPECT_FLOAT_EQ(page->Progress()->Value(), 0.5f);
  EXPECT_EQ(page->ProgressText()->GetText(), "50.00%");
}

// Placed from its template, the popup's buttons still reach Accept and Cancel.
TEST_F(BuiltinFormsTest, ForceUpdatePopupButtonsOpenTheStoreAndQuit) {
  auto* popup = Place<Brindle::ForceUpdatePopup>(Brindle::GameEntry::BuiltinData()->ForceUpdatePopup());
  ASSERT_NE(popup, nullptr);
  engine::SceneObject& object = popup->Owner();
  // A missing child and a child without a Button both give null, which the asserts below catch
  // before any press.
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
  // Comparing the whole list also proves that one press opened exactly one address.
  EXPECT_EQ(m_opened,
            std::vector<std::string>{Brindle::GameEntry::BuiltinData()->BuildInfo()->AndroidAppUrl});
  EXPECT_FALSE(m_world->QuitRequested());
  EXPECT_TRUE(object.ActiveSelf());  // the popup stays

  cancel->Press();
  EXPECT_TRUE(m_world->QuitRequested());
  EXPECT_EQ(m_world->ExitCode(), 0);
}

TEST_F(BuiltinFormsTest, AcceptWithoutAStoreAddressDoesNothing) {
  // SetUp() has already read the shipped build information, so the text is replaced and read again
  // before the popup is placed.
  Brindle::GameEntry::BuiltinData()->SetBuildInfoTextAsset("");
  Brindle::GameEntry::BuiltinData()->InitBuildInfo();  // no build information at all
  auto* popup = Place<Brindle::ForceUpdatePopup>(Brindle::GameEntry::BuiltinData()->ForceUpdatePopup());
  ASSERT_NE(popup, nullptr);
  popup->Accept();
  EXPECT_TRUE(m_opened.empty());
  EXPECT_FALSE(m_world->QuitRequested());
}

// Drawn offscreen: a quarter of the bar is gold and the rest is not; the popup's update button is
// gold on its panel (KEEP_SHOTS=DIR keeps the pictures for a look).
TEST_F(BuiltinFormsTest, BothFormsAreDrawnAsLaidOut) {
  auto context = testsupport::MakeHiddenContext(540, 960);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  renderer.AttachWorld(&*m_world);
  m_world->AddSystem(renderer);
  m_ui.SetDrawing(true);
  // Pixels are packed with red in the top byte, then green and blue. 0xFFC83CFF gives 255, 200 and
  // 60, which counts as gold; white fails because its blue is 255.
  auto isGold = [](std::uint32_t rgba) {
    const int r = static_cast<int>(rgba >> 24), g = static_cast<int>((rgba >> 16) & 0xff),
              b = static_cast<int>((rgba >> 8) & 0xff);
    return r > 200 && g > 150 && b < 120;
  };
  auto* page = Place<Brindle::LoadingPage>(Brindle::GameEntry::BuiltinData()->LoadingPage());
  ASSERT_NE(page, nullptr);
  page->SetProgress(0.25f, "3/10, 1.50 MB/6.00 MB, 25%, 0 Bytes/s");
  // The new progress reaches the picture only when another frame is drawn, so this must come
  // before ReadPixels().
  Frame();
  const engine::Image loading = renderer.ReadPixels();
  ASSERT_FALSE(loading.Empty());
  // The bar spans 10 % to 90 % of the width at 30 % from the bottom.
  const int barY = static_cast<int>(loading.height * 0.7);
  // A quarter of the bar fills it from 10 % to 30 % of the width (10 + 0.25 * 80), so the sample
  // at 20 % lies in the filled part and the one at 60 % in the empty part. Rows count from the
  // top, which turns 30 % from the bottom into 0.7 of the height.
  EXPECT_TRUE(isGold(loading.Pixel(static_cast<int>(loading.width * 0.2), barY)));
  EXPECT_FALSE(isGold(loading.Pixel(static_cast<int>(loading.width * 0.6), barY)));
  // Hidden so that its gold bar cannot add to the popup's count below.
  page->Owner().SetActive(false);

  auto* popup = Place<Brindle::ForceUpdatePopup>(Brindle::GameEntry::BuiltinData()->ForceUpdatePopup());
  ASSERT_NE(popup, nullptr);
  Frame();
  const engine::Image forced = renderer.ReadPixels();
  ASSERT_FALSE(forced.Empty());
  int gold = 0;
  for (int y = forced.height / 2; y < forced.height; y += 4) {
    // Looks at every fourth pixel both ways, so each hit stands for a 4 by 4 block and 50 hits for
    // about 800 pixels.
    for (int x = forced.width / 2; x < forced.width; x += 4) gold += isGold(forced.Pixel(x, y)) ? 1 : 0;
  }
  EXPECT_GT(gold, 50) << "no gold update button in the lower right of the popup";
  if (const char* keep = std::getenv("KEEP_SHOTS")) {
    engine::WritePng(std::filesystem::path(keep) / "loading-page.png", loading);
    engine::WritePng(std::filesystem::path(keep) / "force-update-popup.png", forced);
  }
  // The renderer is local to this test while the world lives until TearDown(), so the two are
  // parted before the renderer is destroyed.
  m_world->RemoveSystem(renderer);
  renderer.AttachWorld(nullptr);
}

}  // namespace
