#pragma once

// The game started as a headless run starts it: the start-up scene, its procedure machine booting
// through the procedures, frames played as the headless runner plays them (each waiting for the
// asset reads asked for before it). Records the procedure that is current after each frame; the
// entrance, which hands over to the splash in its first update, is current during the first frame
// only and is never seen between frames. Users link the app library.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameRunner.h"
#include "app/GameSession.h"
#include "appfw/procedure/ProcedureBase.h"
#include "appfw/procedure/ProcedureComponent.h"
#include "appfw/resource/PackFile.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Random.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "shell/GameEntry.h"

namespace testsupport {

inline constexpr float BootFrameSeconds = 1.0f / 60.0f;

class BootRun {
 public:
  // Starts the game with `dataDir` as its data folder and the game's random numbers seeded; the
  // assets folder is engine::Paths' (set it before). Started() says whether the session started.
  explicit BootRun(const std::filesystem::path& dataDir, const Brindle::RunSettings& settings = {},
                   std::uint64_t seed = 7) {
    engine::Paths::SetPersistentDataDir(dataDir);
    Reset();
    engine::Random::Seed(seed);
    // As headless: sounds go to the silent recorder, whose time is the game's, not the clock's.
    appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Silent);
    m_session = std::make_unique<Brindle::GameSession>(settings);
    m_started = m_session->Start();
  }
  ~BootRun() {
    m_session.reset();
    Reset();
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  BootRun(const BootRun&) = delete;
  BootRun& operator=(const BootRun&) = delete;

  bool Started() const { return m_started; }
  Brindle::GameSession& Session() { return *m_session; }
  engine::World& World() { return m_session->GetWorld(); }

  // The current procedure's registered name; empty while the machine is idle.
  static std::string Current() {
    const appfw::ProcedureComponent* machine = Brindle::GameEntry::Procedure();
    const appfw::ProcedureBase* current = machine != nullptr ? machine->CurrentProcedure() : nullptr;
    return current != nullptr ? current->TypeName() : std::string();
  }
  template <class T>
  static T* Procedure() {
    const appfw::ProcedureComponent* machine = Brindle::GameEntry::Procedure();
    return machine != nullptr ? machine->GetProcedure<T>() : nullptr;
  }

  // Plays one frame as the headless runner does.
  void Frame() {
    m_session->AwaitLoads();
    World().RunFrame(BootFrameSeconds);
    ++m_frames;
    if (const std::string current = Current();
        !current.empty() && (m_entered.empty() || m_entered.back() != current))
      m_entered.push_back(current);
  }
  // Plays frames until `done` holds, at most `maxFrames`; whether it came to hold.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame();
    return done();
  }
  void PlayFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // The procedures current after each frame so far, each change once, in order.
  const std::vector<std::string>& Entered() const { return m_entered; }
  // Frames played so far.
  int Frames() const { return m_frames; }

  // Ends the run as the runner does: the application's shutdown (the stores save), then the summary.
  std::string Finish() { return m_session->Finish(m_frames).summary; }

 private:
  static void Reset() {
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
  }

  std::unique_ptr<Brindle::GameSession> m_session;
  bool m_started = false;
  int m_frames = 0;
  std::vector<std::string> m_entered;
};

// Fills `dir` as an assets folder for package mode: the built-in resources, the font and the
// start-up scene as loose files, and everything under the shipped assets' Project packed into
// dir/Resources.pack. Nothing else of Project lies there, so whatever the game shows beyond its
// start-up scene came from the package. Empty when it worked, else what went wrong.
inline std::string MakePackagedAssets(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  const fs::path shipped = engine::Paths::AssetsDir();
  std::error_code ec;
  fs::copy(shipped / "Resources", dir / "Resources", fs::copy_options::recursive, ec);
  if (!ec) fs::copy(shipped / "Fonts", dir / "Fonts", fs::copy_options::recursive, ec);
  if (!ec) fs::create_directories(dir / "Project/Scenes", ec);
  if (!ec)
    fs::copy_file(shipped / "Project/Scenes/Launcher.scene", dir / "Project/Scenes/Launcher.scene", ec);
  if (ec) return "cannot copy the loose assets into " + dir.string() + ": " + ec.message();
  std::string error;
  if (!appfw::PackAssetsFolder(shipped, dir / "Resources.pack", error)) return error;
  return {};
}

}  // namespace testsupport
