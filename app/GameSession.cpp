#include "app/GameSession.h"

#include "app/GameTypes.h"
#include "appfw/base/BaseComponent.h"
#include "appfw/base/FrameworkComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/FileReplace.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Document.h"
#include "framework/GlobalSettings.h"
#include "game/entities/BaseEntity.h"
#include "game/movement/BattleCamera.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"

namespace Brindle {

namespace {

constexpr const char* StartupScene = "Project/Scenes/Launcher.scene";

// The framework's components exist once the start-up scene is loaded, and nothing reads the
// resource mode before the first frame, so it is set here.
void ApplyResourceMode(const std::string& mode) {
  auto* base = appfw::FrameworkRegistry::Get<appfw::BaseComponent>();
  auto* resource = appfw::FrameworkRegistry::Get<appfw::ResourceComponent>();
  if (base == nullptr || resource == nullptr) return;
  base->SetEditorResourceMode(mode == "editor");
  if (mode == "package") resource->SetResourceMode(appfw::ResourceMode::Package);
  if (mode == "updatable") resource->SetResourceMode(appfw::ResourceMode::Updatable);
}

constexpr const char* CameraRigAsset = "Assets/Project/Prefabs/CameraRig.prefab";

void AddBlock(engine::SceneObject& parent, const char* mesh, engine::Vec3 position, engine::Vec3 scale,
              engine::Color color, engine::Vec3 euler = {}) {
  engine::SceneObject& block = parent.CreateChild(mesh);
  block.GetTransform().SetLocalPosition(position);
  block.GetTransform().SetLocalEulerAngles(euler);
  block.GetTransform().SetLocalScale(scale);
  auto& renderer = block.AddComponent<engine::MeshRenderer>();
  renderer.SetMesh(mesh);
  renderer.Materials().front().color = color;
}

// Runs the test view's sausage as a run would: pushed forward at the base speed once, then its
// move controller ticked every frame and fixed step, so the pointer script or the keys steer it.
// The sausage is a plain entity with the player's type code (which is what steering asks for),
// not the game's player, whose start registers it and opens the game's input layer.
class TestViewRunner final : public engine::Component {
 public:
  void OnStarted() override {
    BaseEntity* runner = GetComponent<BaseEntity>();
    if (runner == nullptr) return;
    m_runner = runner;
    runner->moveController.Initial(runner);
    const auto& settings = TovikFrameWork::GlobalSettings::Instance();
    const float speed = settings ? settings->Game().MainSpeed : 1.0f;
    runner->moveController.AddForce(engine::Vec3::Forward() * speed);
  }
  void Tick() override {
    if (BaseEntity* runner = m_runner.Get()) runner->moveController.OnUpdate();
  }
  void FixedTick() override {
    if (BaseEntity* runner = m_runner.Get()) runner->moveController.OnFixedUpdate();
  }

 private:
  engine::Handle<BaseEntity> m_runner;
};

}  // namespace

GameSession::GameSession(const RunSettings& settings) : m_settings(settings) {
  RegisterGameTypes();
  // Input is sampled before the UI dispatches it, both at the start of every frame.
  m_world.AddSystem(m_input);
  m_world.AddSystem(m_ui);
  m_ui.SetDrawing(false);
  if (m_settings.screenshotEvery > 0 && !m_settings.screenshotDir.empty())
    m_screenshots.emplace(m_settings.screenshotDir, m_settings.screenshotEvery);
}

GameSession::~GameSession() {
  UseRenderer(nullptr);
  // The stand-in belongs to this run; a later session or test starts from the default one.
  Platform::UseBridge(nullptr);
}

bool GameSession::Start() {
  // Saves that a kill or a crash cut short left their temporaries behind; no save of this run
  // has started yet, and those of another game still running on the folder are left alone.
  engine::RemoveStaleTemporaries(engine::Paths::PersistentDataDir());
  // The desktop has no advertisement service: a stand-in shows each advertisement as a placeholder
  // and answers as the command line says.
  Platform::UseBridge(
      DesktopJavaBridge::PresentingStandIn(m_settings.adSeconds.value_or(0.0f), m_settings.adSucceeds));
  if (!m_settings.inputScript.empty()) {
    try {
      m_input.SetScript(
          std::make_unique<engine::InputScript>(engine::InputScript::Load(m_settings.inputScript)));
    } catch (const engine::InputScriptError& error) {
      engine::Log::Error(std::string("brindle: ") + error.what());
      m_exitCode = 2;
      return false;
    }
  }
  const auto scenePath = engine::Paths::AssetsDir() / StartupScene;
  if (engine::LoadSceneDocument(m_world, scenePath) == nullptr) {
    engine::Log::Error("brindle: cannot load the start-up scene " + scenePath.string());
    m_exitCode = 1;
    return false;
  }
  ApplyResourceMode(m_settings.resourceMode);
  return true;
}

void GameSession::SetInputScript(std::unique_ptr<engine::InputScript> script) {
  m_input.SetScript(std::move(script));
}

void GameSession::UseRenderer(engine::Renderer* renderer) {
  if (m_renderer != nullptr) {
    m_world.RemoveSystem(*m_renderer);
    m_renderer->AttachWorld(nullptr);
  }
  m_renderer = renderer;
  m_ui.SetDrawing(renderer != nullptr);
  if (renderer == nullptr) return;
  renderer->AttachWorld(&m_world);
  m_world.AddSystem(*renderer);
}

void GameSession::AddTestView() {
  engine::Scene* startup = m_world.Scenes().empty() ? nullptr : m_world.Scenes().front().get();
  if (startup == nullptr) return;
  engine::SceneObject& view = startup->CreateObject("RunnerTestView");
  m_testView = &view;
  engine::SceneObject& sun = view.CreateChild("Light");
  sun.GetTransform().SetEulerAngles({50.0f, -30.0f, 0.0f});
  sun.AddComponent<engine::DirectionalLight>();
  // Grass, a track as wide as the steering bounds and a block beside it every few metres, so
  // that the picture shows how fast the sausage runs and where it steers.
  constexpr float Length = 600.0f;
  constexpr float Behind = 40.0f;  // ground behind the start, below the camera
  const float middle = (Length - Behind) / 2.0f;
  AddBlock(view, "Plane", {0.0f, 0.0f, middle}, {20.0f, 1.0f, (Length + Behind) / 10.0f},
           {0.35f, 0.62f, 0.25f, 1.0f});
  AddBlock(view, "Box", {0.0f, 0.01f, middle}, {9.0f, 0.02f, Length + Behind}, {0.93f, 0.86f, 0.72f, 1.0f});
  for (int i = 1; static_cast<float>(i) * 12.0f < Length; ++i) {
    const float z = static_cast<float>(i) * 12.0f;
    const float side = i % 2 == 0 ? 1.0f : -1.0f;
    AddBlock(view, "Box", {side * 5.5f, 0.5f, z}, {1.0f, 1.0f, 1.0f}, {0.85f, 0.2f, 0.2f, 1.0f});
    AddBlock(view, "Sphere", {-side * 6.0f, 0.6f, z + 6.0f}, {1.2f, 1.2f, 1.2f}, {0.25f, 0.4f, 0.9f, 1.0f});
  }
  // The sausage, steered like the player, and the game's own follow camera behind it.
  engine::SceneObject& runner = view.CreateChild("Runner");
  runner.GetTransform().SetPosition({0.0f, 0.5f, 0.0f});
  auto& body = runner.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  body.SetFreezeRotation(true);
  AddBlock(runner, "Capsule", {}, {0.8f, 1.1f, 0.8f}, {0.78f, 0.33f, 0.24f, 1.0f}, {90.0f, 0.0f, 0.0f});
  runner.AddComponent<BaseEntity>().EntityType = EnumEntityObject::Player;
  runner.AddComponent<TestViewRunner>();
  engine::SceneObject* rig = m_templates.Instantiate(CameraRigAsset, view);
  auto* camera = rig != nullptr ? rig->GetComponent<BattleCamera>() : nullptr;
  m_testCamera = rig != nullptr ? rig->GetComponentInChildren<engine::Camera>() : nullptr;
  if (camera == nullptr || m_testCamera == nullptr) {
    // Without the rig the view still shows the scene, from a fixed place.
    engine::SceneObject& eye = view.CreateChild("Camera");
    eye.GetTransform().SetPosition({0.0f, 6.0f, -9.0f});
    eye.GetTransform().LookAt({0.0f, 0.5f, 6.0f});
    m_testCamera = &eye.AddComponent<engine::Camera>();
  } else {
    camera->Target = &runner;
    camera->Reset();
  }
  engine::Log::Info("brindle: the game has no camera yet; a test view is drawn");
}

void GameSession::PrepareFrame() {
  if (m_renderer == nullptr) return;
  if (!m_testViewChecked) {
    m_testViewChecked = true;
    if (engine::Camera::Main() == nullptr) AddTestView();
    return;
  }
  if (m_testView == nullptr) return;
  // Camera::Main is the first camera made, which is the test view's: look past it for the game's.
  m_testCamera->SetEnabled(false);
  const bool gameHasCamera = engine::Camera::Main() != nullptr;
  m_testCamera->SetEnabled(true);
  if (!gameHasCamera) return;
  // Inactive at once, so this very frame shows the game's camera; the objects go at its end.
  m_testView->SetActive(false);
  m_world.Destroy(*m_testView);
  m_testView = nullptr;
  m_testCamera = nullptr;
}

void GameSession::FinishFrame(std::int64_t frameNumber) {
  if (!m_screenshots || !m_screenshots->Due(frameNumber)) return;
  if (m_renderer == nullptr) return;
  if (!m_frame) m_frame = std::make_unique<engine::Image>();
  m_renderer->ReadPixels(*m_frame);
  m_screenshots->Write(*m_frame, frameNumber);
}

RunResult GameSession::Finish(std::int64_t framesRun) {
  RunResult result;
  result.framesRun = framesRun;
  result.exitCode = m_exitCode;
  if (m_world.QuitRequested()) result.exitCode = m_world.ExitCode();
  // The end of a run is the application's shutdown: forms close, sounds stop and the stores
  // save what changed.
  appfw::FrameworkRegistry::Shutdown(appfw::ShutdownType::None);
  result.summary = Summary(framesRun);
  return result;
}

}  // namespace Brindle
