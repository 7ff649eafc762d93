#pragma once

// A start-up scene with the event bus, the resource component (loose files: the shipped assets)
// and the sound service on a silent output, plus a bounded frame pump for waiting on loads.
// Shared by the sound service tests and the shell's sound helper tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/sound/PlaySoundFailureEventArgs.h"
#include "appfw/sound/PlaySoundSuccessEventArgs.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/platform/Paths.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace soundtest {

constexpr float Frame = 1.0f / 60.0f;

inline std::filesystem::path ShippedAssets() {
  return std::filesystem::path(BRINDLE_FIXTURES_DIR) / ".." / ".." / "assets";
}

struct Failure {
  int serialId = 0;
  std::string assetName;
  appfw::PlaySoundErrorCode code = appfw::PlaySoundErrorCode::Unknown;
  std::string message;
};

class SoundWorld : public ::testing::Test {
 protected:
  // The groups the start-up scene declares.
  static constexpr const char* StartupGroups = R"({"soundGroups": [
      {"name": "Music", "agentCount": 2, "volume": 1.0},
      {"name": "Sound", "agentCount": 8},
      {"name": "UISound", "agentCount": 4}]})";

  void SetUp() override { Build(StartupGroups); }

  // A new world whose sound component reads `fields` (JSON) before it enters the scene.
  void Build(const char* fields) {
    m_world.reset();
    appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Silent);
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Paths::SetAssetsDir(ShippedAssets());
    m_world.emplace();
    engine::Scene& scene = m_world->CreateScene("Launcher");
    auto entry = std::make_unique<engine::SceneObject>("Entry");
    m_events = &entry->AddComponent<appfw::EventComponent>();
    entry->AddComponent<appfw::ResourceComponent>();
    m_sound = &entry->AddComponent<appfw::SoundComponent>();
    AddServices(*entry);
    std::vector<engine::FieldError> errors;
    const nlohmann::json json = nlohmann::json::parse(fields);
    engine::JsonFieldReader reader(json, errors, "sound test");
    m_sound->Reflect(reader);
    reader.CheckUnknownKeys();
    ASSERT_TRUE(errors.empty()) << engine::FormatFieldError(errors.front());
    scene.AddRoot(std::move(entry));
    m_events->Subscribe(
        appfw::PlaySoundSuccessEventArgs::EventId,
        appfw::EventHandler::Of([this](const appfw::EventSender&, appfw::GameEventArgs& args) {
          successes.push_back(static_cast<appfw::PlaySoundSuccessEventArgs&>(args).SerialId());
        }));
    m_events->Subscribe(
        appfw::PlaySoundFailureEventArgs::EventId,
        appfw::EventHandler::Of([this](const appfw::EventSender&, appfw::GameEventArgs& args) {
          auto& failure = static_cast<appfw::PlaySoundFailureEventArgs&>(args);
          failures.push_back(
              {failure.SerialId(), failure.SoundAssetName(), failure.ErrorCode(), failure.ErrorMessage()});
        }));
  }

  // Further components for the entry object, added before it enters the scene.
  virtual void AddServices(engine::SceneObject& /*entry*/) {}

  void TearDown() override {
    m_world.reset();
    appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Device);
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frames(int count) { testsupport::RunFrames(*m_world, count, Frame); }

  bool PumpUntil(const std::function<bool()>& done, int maxFrames = 5000) {
    return testsupport::PumpUntil(*m_world, done, maxFrames, Frame);
  }

  // Waits until no sound is loading and the events of the last frame were delivered.
  void WaitLoaded() {
    ASSERT_TRUE(PumpUntil([this] { return m_sound->GetAllLoadingSoundSerialIds().empty(); }))
        << "sounds were still loading";
    Frames(1);
  }

  engine::SilentAudioOutput& Recorder() { return *m_sound->SilentOutput(); }

  // The recorded volume of the voice behind `serialId`, or -1 when it does not play.
  float VolumeOf(int serialId) {
    const appfw::SoundAgent* agent = m_sound->FindSoundAgent(serialId);
    if (agent == nullptr) return -1.0f;
    return Recorder().VoiceVolume(agent->voice).value_or(-1.0f);
  }

  testsupport::TempDir m_data;
  std::optional<engine::World> m_world;
  appfw::EventComponent* m_events = nullptr;
  appfw::SoundComponent* m_sound = nullptr;
  std::vector<int> successes;
  std::vector<Failure> failures;
};

}  // namespace soundtest
