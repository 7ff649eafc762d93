#pragma once

// Measures once per device how fast it draws a test mesh, turns the score into a quality level,
// applies it and keeps it in the preference store under "PassTest"; later launches apply the
// stored level at start and never measure again.
//
// The measurement runs after the camera on the same object has rendered a frame: one frame logs
// the start, then eleven frames each draw the mesh in batches of 100 until the frame's summed
// stopwatch readings pass 16 ms (at most 1000 batches); the eleventh logs the result and picks
// the level.

#include <cstdint>
#include <memory>
#include <string>

#include "diagnostics/PerformanceProbe.h"
#include "engine/render/Material.h"
#include "engine/render/PostRenderListener.h"
#include "engine/scene/Component.h"

namespace Brindle {

class PerformanceTest : public engine::Component, public engine::PostRenderListener {
 public:
  // Preference key of the chosen level (an integer; absent while never measured).
  static constexpr const char* PassTestKey = "PassTest";
  static constexpr int DrawsPerBatch = 100;
  static constexpr int MaxBatchesPerFrame = 1000;
  // A frame stops drawing once its summed stopwatch readings exceed this many milliseconds.
  static constexpr std::int64_t FrameBudgetMilliseconds = 16;
  static constexpr int MeasuredFrames = 11;

  PerformanceTest();
  ~PerformanceTest() override;

  void Reflect(engine::FieldVisitor& visitor) override;
  // Reads "PassTest" (default -1) and applies a stored level as the quality level.
  void OnStarted() override;

  // One step of the measurement, run after each frame that the camera on this object rendered
  // (none before OnStarted has read the stored level).
  void OnPostRender(engine::Camera& camera) override;
  void OnCameraRendered();

  // Applies `passTest` as the engine's quality level (with expensive changes).
  void InitQualitySettings();

  // The quality level for a score in draws per millisecond: below 50 gives 0, below 80 gives 2,
  // anything else (a score that is not a number too) 4.
  static int ChooseQualityLevel(float score);

  // Replaces the device the measurement draws on (tests); null goes back to the renderer.
  void SetProbe(std::unique_ptr<PerformanceProbe> probe);

  // The built-in mesh drawn by the measurement ("Box", "Sphere", ...).
  std::string mesh = "Box";
  // The material whose first pass is activated before drawing.
  engine::Material mat;
  // Draws per millisecond measured so far.
  float TestScore = 0.0f;

  std::int32_t TotalDrawTimes() const { return m_totalDrawTimes; }
  std::int64_t TotalDrawMilliseconds() const { return m_totalDrawMilliseconds; }
  // 0 not started, 1 measuring, 2 done.
  std::int32_t State() const { return m_state; }
  std::int32_t FrameCount() const { return m_frameCount; }
  // The chosen quality level, or -1 while not measured.
  std::int32_t PassTest() const { return m_passTest; }

 private:
  void MeasureFrame(PerformanceProbe& probe);
  void Finish();
  // The injected probe, else one over the renderer; null when the mesh is not a built-in one.
  PerformanceProbe* Probe();
  static void ApplyQualityLevel(int level);

  std::int32_t m_totalDrawTimes = 0;
  std::int64_t m_totalDrawMilliseconds = 0;
  std::int32_t m_state = 0;
  std::int32_t m_frameCount = 0;
  std::int32_t m_passTest = -1;
  std::unique_ptr<PerformanceProbe> m_probe;
  std::unique_ptr<PerformanceProbe> m_rendererProbe;
  bool m_reportedMissingMesh = false;
  // The stored level has been read. A scene placed during a frame's updates is rendered in that
  // frame before its start hooks run, and that frame must not begin a test the store may skip.
  bool m_started = false;
};

}  // namespace Brindle
