#include "diagnostics/PerformanceTest.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/Quality.h"
#include "engine/scene/SceneObject.h"

namespace Brindle {

namespace {

// Accumulates the running intervals between Start and Stop, as a stopwatch that is never reset.
class Stopwatch {
 public:
  explicit Stopwatch(PerformanceProbe& probe) : m_probe(probe) {}
  void Start() { m_startedAt = m_probe.NowNanoseconds(); }
  void Stop() { m_elapsed += m_probe.NowNanoseconds() - m_startedAt; }
  // Whole milliseconds of all intervals so far.
  std::int64_t ElapsedMilliseconds() const { return m_elapsed / 1'000'000; }

 private:
  PerformanceProbe& m_probe;
  std::int64_t m_startedAt = 0;
  std::int64_t m_elapsed = 0;
};

// Shortest text that reads back as the same float ("5", "12.5"; "Infinity" for a device so
// fast that no measured frame reached a whole millisecond).
std::string FormatScore(float score) {
  if (std::isinf(score)) return score > 0 ? "Infinity" : "-Infinity";
  if (std::isnan(score)) return "NaN";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, score);
  return std::string(buffer, result.ptr);
}

// The device as the renderer sees it: the test mesh drawn with the test material, timed by the
// steady clock.
class RendererProbe final : public PerformanceProbe {
 public:
  RendererProbe(const engine::Mesh& mesh, const engine::Material& material)
      : m_mesh(mesh), m_material(material) {}
  void ActivatePass() override { m_material.SetPass(0); }
  void DrawMeshes(int count) override {
    for (int i = 0; i < count; ++i) {
      engine::Graphics::DrawMeshNow(m_mesh, engine::Vec3{0, 0, -10000}, engine::Quat::Identity());
    }
  }
  std::int64_t NowNanoseconds() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

 private:
  const engine::Mesh& m_mesh;
  const engine::Material& m_material;
};

}  // namespace

PerformanceTest::PerformanceTest() = default;
PerformanceTest::~PerformanceTest() = default;

void PerformanceTest::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "mesh", mesh);
  engine::Field(visitor, "mat", mat);
  engine::Field(visitor, "TestScore", TestScore);
  engine::Field(visitor, "_TotalDrawTimes", m_totalDrawTimes);
  engine::Field(visitor, "_TotalDrawMilliseconds", m_totalDrawMilliseconds);
  engine::Field(visitor, "_State", m_state);
  engine::Field(visitor, "_FrameCount", m_frameCount);
  engine::Field(visitor, "passTest", m_passTest);
}

void PerformanceTest::OnStarted() {
  m_passTest = engine::Preferences::GetInt(PassTestKey, -1);
  m_started = true;
  if (m_passTest != -1) ApplyQualityLevel(m_passTest);
}

void PerformanceTest::OnPostRender(engine::Camera& /*camera*/) {
  OnCameraRendered();
}

void PerformanceTest::OnCameraRendered() {
  if (!m_started || m_passTest != -1) return;
  if (m_state == 0) {
    engine::Log::Info("Performance test begin----------------");
    m_state = 1;
    return;
  }
  if (m_state != 1) return;
  if (PerformanceProbe* probe = Probe()) MeasureFrame(*probe);
}

void PerformanceTest::MeasureFrame(PerformanceProbe& probe) {
  probe.ActivatePass();
  Stopwatch stopwatch(probe);
  std::int64_t frameMs = 0;
  std::int32_t frameDraws = 0;
  for (int batch = 0; batch < MaxBatchesPerFrame; ++batch) {
    stopwatch.Start();
    probe.DrawMeshes(DrawsPerBatch);
    stopwatch.Stop();
    frameDraws += DrawsPerBatch;
    // The stopwatch keeps running totals, so each addition is everything since the first batch.
    frameMs += stopwatch.ElapsedMilliseconds();
    if (frameMs > FrameBudgetMilliseconds) break;
  }
  m_totalDrawMilliseconds += frameMs;
  m_totalDrawTimes += frameDraws;
  m_frameCount += 1;
  // A device too fast to reach a whole millisecond gets an infinite score (the best level)
  // rather than a division by zero.
  TestScore = m_totalDrawMilliseconds > 0
                  ? static_cast<float>(m_totalDrawTimes) / static_cast<float>(m_totalDrawMilliseconds)
                  : std::numeric_limits<float>::infinity();
  if (m_frameCount < MeasuredFrames) return;
  Finish();
}

void PerformanceTest::Finish() {
  engine::Log::Info("Performance test draw mesh time(MS): " + std::to_string(m_totalDrawMilliseconds / 10) +
                    ", draw times: " + std::to_string(m_totalDrawTimes / 10) +
                    ", score: " + FormatScore(TestScore));
  m_state = 2;
  m_passTest = ChooseQualityLevel(TestScore);
  engine::Preferences::SetInt(PassTestKey, m_passTest);
  engine::Preferences::Save();
  ApplyQualityLevel(m_passTest);
}

int PerformanceTest::ChooseQualityLevel(float score) {
  if (score < 50.0f) return 0;
  if (score < 80.0f) return 2;
  return 4;
}

void PerformanceTest::InitQualitySettings() {
  ApplyQualityLevel(m_passTest);
}

PerformanceProbe* PerformanceTest::Probe() {
  if (m_probe) return m_probe.get();
  if (m_rendererProbe) return m_rendererProbe.get();
  const engine::Mesh* testMesh = engine::Mesh::Builtin(mesh);
  if (testMesh == nullptr) {
    // Timing nothing would store the best level for good; better not to measure at all.
    if (!m_reportedMissingMesh) {
      engine::Log::Error("PerformanceTest on '" + Owner().Name() + "': '" + mesh +
                         "' is not a built-in mesh; the measurement is skipped");
      m_reportedMissingMesh = true;
    }
    return nullptr;
  }
  m_rendererProbe = std::make_unique<RendererProbe>(*testMesh, mat);
  return m_rendererProbe.get();
}

void PerformanceTest::ApplyQualityLevel(int level) {
  engine::Quality::SetQualityLevel(level, true);
}

void PerformanceTest::SetProbe(std::unique_ptr<PerformanceProbe> probe) {
  m_probe = std::move(probe);
}

}  // namespace Brindle
