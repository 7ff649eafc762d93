#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ScreenshotWriter.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/flow/LevelManager.h"
#include "shell/GameEntry.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/LevelRun.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempDir.h"
#include "ui/MainView.h"
#include "ui/SettleView.h"
#include "ui/UIExtension.h"
#include "ui/UiForm.h"

namespace {

using testsupport::LevelRun;

// The forms drawn over the first level as a player meets them: the won and the failed result,
// the stand-in advertisement of a revive, and the settings popup. Each must be drawn, over the
// game (the picture changes), and unlike the others. KEEP_SHOTS=DIR keeps the pictures.
TEST(FormLook, TheResultFormsTheAdvertisementAndTheSettingsAreDrawnOverTheGame) {
  auto context = testsupport::MakeHiddenContext(540, 960);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  testsupport::TempDir data;
  testsupport::TempDir shots;
  Brindle::RunSettings settings;
  settings.screenshotDir = shots.Path().string();
  settings.screenshotEvery = 1;
  settings.adSeconds = 3.0f;
  const Brindle::ScreenshotWriter due(shots.Path(), 1);

  std::vector<std::string> names;
  {
    LevelRun level(data.Path(), settings);
    ASSERT_EQ(level.Problem(), "");
    int frame = 0;
    auto frames = [&](int count) {
      for (int i = 0; i < count; ++i, ++frame) level.Frame();
    };
    // One drawn frame, kept under `name`.
    auto shoot = [&](const std::string& name) {
      level.Frame(&renderer, &due);
      ++frame;
      const std::filesystem::path written =
          shots.Path() /
          ("frame-" + std::string(6 - std::to_string(frame).size(), '0') + std::to_string(frame) + ".png");
      ASSERT_TRUE(std::filesystem::exists(written)) << written;
      std::filesystem::rename(written, shots.Path() / (name + ".png"));
      names.push_back(name);
    };
    auto settle = [&](bool isWin) {
      Brindle::LevelManager::Instance()->ToSettle(
          isWin, [] {}, [] {});
      Brindle::SettleView* view = nullptr;
      EXPECT_TRUE(testsupport::PumpUntil(level.World(), [&] {
        view = dynamic_cast<Brindle::SettleView*>(
            Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), "Settle/SettleView"));
        return view != nullptr;
      }));
      frames(30);
      return view;
    };

    // The main view the boot opened over the game, its start screen up once a level has started.
    ASSERT_TRUE(level.EnterLevel(0));
    ASSERT_TRUE(testsupport::PumpUntil(level.World(), [&] {
      const auto* view = dynamic_cast<Brindle::MainView*>(
          Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), "Main/MainView"));
      return view != nullptr && !view->IsLoading();
    }));
    frames(30);
    shoot("game");
    LevelRun::Player().CurLevelTotalScore = 550.0f;
    Brindle::SettleView* win = settle(true);
    ASSERT_NE(win, nullptr);
    shoot("settle-win");
    win->Close(true);
    frames(2);
    Brindle::SettleView* fail = settle(false);
    ASSERT_NE(fail, nullptr);
    shoot("settle-fail");
    fail->Owner().FindChild("View/Panel/Fail/RebornButton")->GetComponent<engine::Button>()->Press();
    frames(60);
    shoot("advertisement");
    level.World().Find("DesktopAd/Panel/CloseButton")->GetComponent<engine::Button>()->Press();
    frames(2);
    fail->Close(true);
    ASSERT_TRUE(Brindle::UIExtension::OpenUI(Brindle::GameEntry::UI(), "Settings/SettingsPopup", "Default"));
    // Forms load on the loader's threads: frames alone do not say when it is there.
    ASSERT_TRUE(testsupport::PumpUntil(level.World(), [] {
      return Brindle::UIExtension::GetUIForm(Brindle::GameEntry::UI(), "Settings/SettingsPopup") != nullptr;
    }));
    frames(30);
    shoot("settings");
  }
  if (const char* keep = std::getenv("KEEP_SHOTS")) {
    std::filesystem::copy(
        shots.Path(), keep,
        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  }
  std::vector<engine::Image> pictures;
  for (const std::string& name : names) {
    engine::Image image;
    ASSERT_TRUE(engine::ReadPng(shots.Path() / (name + ".png"), image)) << name;
    pictures.push_back(std::move(image));
  }
  ASSERT_EQ(pictures.size(), 5u);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (std::size_t j = i + 1; j < pictures.size(); ++j) {
      EXPECT_GT(testsupport::ShareChanged(pictures[i], pictures[j]), 0.05)
          << names[i] << " and " << names[j] << " look alike";
    }
  }
}

}  // namespace
