#include "tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/Contained.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tween/TweenRecord.h"

namespace tween {
namespace {

// After a long stall a looping sequence finishes at most this many of the passes it skipped
// (their callbacks included) instead of spinning through all of them in one frame.
constexpr std::int64_t MaxPassesCaughtUp = 64;
constexpr int MaxVibrato = 100;

// The punch offset, as a fraction of the punch, at eased time `t`: 2·vibrato − 1 half swings,
// the even ones toward the punch and the odd ones away from it (scaled by the elasticity), each
// smaller than the one before, so the last one ends at the start exactly.
float PunchWave(float t, int vibrato, float elasticity) {
  if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
  const int halves = 2 * vibrato - 1;
  const float x = t * static_cast<float>(halves);
  const int half = std::min(static_cast<int>(x), halves - 1);
  const float within = x - static_cast<float>(half);
  float amplitude = static_cast<float>(halves - half) / static_cast<float>(halves);
  if (half % 2 == 1) amplitude *= -elasticity;
  return amplitude * std::sin(within * 3.14159265358979323846f);
}

// The index of the pass that `passes` (time ÷ pass length) falls in, held to a range where the
// pass counters cannot overflow (a pass of almost no length, or an endless run after a long time).
std::int64_t PassIndex(double passes) {
  constexpr double MaxPass = 1e15;
  if (!(passes > 0.0)) return 0;  // NaN included
  return static_cast<std::int64_t>(std::floor(std::min(passes, MaxPass)));
}

float Blend(float a, float b, float e) {
  if (e == 0.0f) return a;
  if (e == 1.0f) return b;  // the end value exactly, whatever the rounding of a + (b − a)
  return a + (b - a) * e;
}

// A component on a hidden object of the start-up scene that advances the default manager once
// per frame and kills its tweens when the world goes.
class TweenDriver : public engine::Component {
 public:
  explicit TweenDriver(TweenManager& manager) : m_manager(manager) {}
  // After the game's own components, so values set by tweens are the frame's last word.
  int UpdateOrder() const override { return 500; }
  void Tick() override { m_manager.Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime()); }
  void OnDestroyed() override { m_manager.KillAll(); }

 private:
  TweenManager& m_manager;
};

}  // namespace

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Default() {
  static TweenManager manager;
  return manager;
}

// ---- records ------------------------------------------------------------------------------------

TweenManager::Record* TweenManager::Find(std::uint32_t index, std::uint32_t generation) const {
  if (index >= m_records.size()) return nullptr;
  Record* record = m_records[index].get();
  return record->inUse && record->generation == generation ? record : nullptr;
}

TweenManager::Record* TweenManager::FindActive(const Tween& handle) const {
  if (handle.m_manager != this) return nullptr;
  Record* record = Find(handle.m_index, handle.m_generation);
  return record != nullptr && !record->dead ? record : nullptr;
}

std::uint32_t TweenManager::Acquire(Kind kind) {
  std::uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(m_records.size());
    m_records.push_back(std::make_unique<Record>());
    // Every record can be free or playing at once, so these never grow while the pool does not.
    m_free.reserve(m_records.size());
    m_playing.reserve(m_records.size());
  }
  Record& record = *m_records[index];
  record.inUse = true;
  record.kind = kind;
  m_playing.push_back(index);
  return index;
}

void TweenManager::Release(std::uint32_t index) {
  Record& r = *m_records[index];
  for (std::uint32_t s = r.firstStep; s != NoRecord;) {
    Step& step = *m_steps[s];
    if (step.record != NoRecord) Release(step.record);
    const std::uint32_t next = step.next;
    step = Step{};
    m_freeSteps.push_back(s);
    s = next;
  }
  r.firstStep = r.lastStep = NoRecord;
  r.callback = nullptr;
  r.onComplete = nullptr;
  r.getFloat = nullptr;
  r.setFloat = nullptr;
  r.getVector = nullptr;
  r.setVector = nullptr;
  r.getColour = nullptr;
  r.setColour = nullptr;
  r.object = {};
  r.target = {};
  r.inUse = r.dead = r.started = r.completed = r.paused = r.ignoreTimeScale = false;
  r.completionReplaced = false;
  r.hasObject = r.hasTarget = false;
  r.ease = DefaultEase;
  r.loopType = LoopType::Restart;
  r.loops = 1;
  r.delay = r.duration = r.elapsed = r.lastStart = 0.0f;
  r.pass = 0;
  r.parent = NoRecord;
  r.vibrato = 1;
  r.elasticity = 0.0f;
  if (++r.generation == 0) r.generation = 1;  // 0 is the empty handle's
  m_free.push_back(index);
}

void TweenManager::Sweep() {
  if (m_busy > 0) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_playing.size(); ++i) {
    const std::uint32_t index = m_playing[i];
    Record& r = *m_records[index];
    // A record released earlier in this sweep (a step of a dead sequence) is not in use any more;
    // a record that joined a sequence plays with it from now on.
    if (!r.inUse || r.parent != NoRecord) continue;
    if (r.dead) {
      Release(index);
      continue;
    }
    m_playing[kept++] = index;
  }
  m_playing.resize(kept);
}

void TweenManager::AttachDriver() {
  if (this != &Default() || m_driver.IsValid()) return;
  engine::World* world = engine::World::Current();
  if (world == nullptr || world->Scenes().empty()) return;  // updated by hand until there is one
  engine::SceneObject& holder = world->Scenes().front()->CreateObject("TweenDriver");
  holder.AddComponent<TweenDriver>(*this);
  m_driver = holder.SelfHandle();
}

Tween TweenManager::Make(Kind kind, engine::Transform* transform, float seconds) {
  const std::uint32_t index = Acquire(kind);
  Record& r = *m_records[index];
  r.duration = NonNegative(seconds);
  if (transform != nullptr) {
    r.object = engine::Handle<engine::SceneObject>(&transform->Owner());
    r.hasObject = true;
  }
  AttachDriver();
  return Tween(this, index, r.generation);
}

// ---- creation -----------------------------------------------------------------------------------

Tween TweenManager::ScaleTo(engine::Transform& transform, engine::Vec3 target, float seconds) {
  Tween t = Make(Kind::Scale, &transform, seconds);
  Record& r = *m_records[t.m_index];
  r.to[0] = target.x;
  r.to[1] = target.y;
  r.to[2] = target.z;
  return t;
}

Tween TweenManager::MoveTo(engine::Transform& transform, engine::Vec3 target, float seconds) {
  Tween t = ScaleTo(transform, target, seconds);
  m_records[t.m_index]->kind = Kind::Position;
  return t;
}

Tween TweenManager::LocalMoveTo(engine::Transform& transform, engine::Vec3 target, float seconds) {
  Tween t = ScaleTo(transform, target, seconds);
  m_records[t.m_index]->kind = Kind::LocalPosition;
  return t;
}

Tween TweenManager::PunchScale(engine::Transform& transform, engine::Vec3 punch, float seconds, int vibrato,
                               float elasticity) {
  Tween t = ScaleTo(transform, punch, seconds);
  Record& r = *m_records[t.m_index];
  r.kind = Kind::Punch;
  r.vibrato = std::clamp(vibrato, 1, MaxVibrato);
  r.elasticity = elasticity > 0.0f ? std::min(elasticity, 1.0f) : 0.0f;
  return t;
}

Tween TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                       float seconds) {
  if (!getter || !setter) {
    engine::Log::Error("tween: a value tween needs both a getter and a setter; none was made");
    return {};
  }
  Tween t = Make(Kind::Float, nullptr, seconds);
  Record& r = *m_records[t.m_index];
  r.getFloat = std::move(getter);
  r.setFloat = std::move(setter);
  r.to[0] = end;
  return t;
}

Tween TweenManager::To(std::function<engine::Vec3()> getter, std::function<void(const engine::Vec3&)> setter,
                       engine::Vec3 end, float seconds) {
  if (!getter || !setter) {
    engine::Log::Error("tween: a value tween needs both a getter and a setter; none was made");
    return {};
  }
  Tween t = Make(Kind::Vector, nullptr, seconds);
  Record& r = *m_records[t.m_index];
  r.getVector = std::move(getter);
  r.setVector = std::move(setter);
  r.to[0] = end.x;
  r.to[1] = end.y;
  r.to[2] = end.z;
  return t;
}

Tween TweenManager::To(std::function<engine::Color()> getter,
                       std::function<void(const engine::Color&)> setter, engine::Color end, float seconds) {
  if (!getter || !setter) {
    engine::Log::Error("tween: a value tween needs both a getter and a setter; none was made");
    return {};
  }
  Tween t = Make(Kind::Colour, nullptr, seconds);
  Record& r = *m_records[t.m_index];
  r.getColour = std::move(getter);
  r.setColour = std::move(setter);
  r.to[0] = end.r;
  r.to[1] = end.g;
  r.to[2] = end.b;
  r.to[3] = end.a;
  return t;
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
  Tween t = Make(Kind::Call, nullptr, seconds);
  Record& r = *m_records[t.m_index];
  r.callback = std::move(callback);
  r.ignoreTimeScale = ignoreTimeScale;
  r.ease = Ease::Linear;
  return t;
}

Sequence TweenManager::NewSequence() {
  Tween t = Make(Kind::Sequence, nullptr, 0.0f);
  return Sequence(this, t.m_index, t.m_generation);
}

// ---- stepping -----------------------------------------------------------------------------------

bool TweenManager::TargetGone(const Record& r) const {
  return (r.hasObject && !r.object.IsValid()) || (r.hasTarget && !r.target.IsValid());
}

float TweenManager::Length(const Record& r) const {
  return r.delay + r.duration * static_cast<float>(std::max(r.loops, 1));
}

bool TweenManager::ReachedEnd(const Record& r, float elapsed) const {
  if (r.loops <= 0) return false;  // endless
  // Both tests: elapsed − delay may round to just below the passes when elapsed is the Length
  // itself (a step's end inside a sequence, or Kill(true)).
  return elapsed - r.delay >= r.duration * static_cast<float>(r.loops) || elapsed >= Length(r);
}

void TweenManager::Capture(Record& r) {
  auto store = [&r](const engine::Vec3& v) {
    r.from[0] = v.x;
    r.from[1] = v.y;
    r.from[2] = v.z;
  };
  switch (r.kind) {
    case Kind::Scale:
    case Kind::Punch:
      store(r.object->GetTransform().LocalScale());
      break;
    case Kind::Position:
      store(r.object->GetTransform().Position());
      break;
    case Kind::LocalPosition:
      store(r.object->GetTransform().LocalPosition());
      break;
    case Kind::Float:
      r.from[0] = r.getFloat();
      break;
    case Kind::Vector:
      store(r.getVector());
      break;
    case Kind::Colour: {
      const engine::Color c = r.getColour();
      r.from[0] = c.r;
      r.from[1] = c.g;
      r.from[2] = c.b;
      r.from[3] = c.a;
      break;
    }
    case Kind::Call:
    case Kind::Sequence:
      break;
  }
}

void TweenManager::Apply(Record& r, float progress) {
  const float e = Evaluate(r.ease, progress);
  const engine::Vec3 v{Blend(r.from[0], r.to[0], e), Blend(r.from[1], r.to[1], e),
                       Blend(r.from[2], r.to[2], e)};
  switch (r.kind) {
    case Kind::Scale:
      r.object->GetTransform().SetLocalScale(v);
      break;
    case Kind::Position:
      r.object->GetTransform().SetPosition(v);
      break;
    case Kind::LocalPosition:
      r.object->GetTransform().SetLocalPosition(v);
      break;
    case Kind::Punch: {
      const float wave = PunchWave(std::clamp(e, 0.0f, 1.0f), r.vibrato, r.elasticity);
      r.object->GetTransform().SetLocalScale(
          {r.from[0] + r.to[0] * wave, r.from[1] + r.to[1] * wave, r.from[2] + r.to[2] * wave});
      break;
    }
    case Kind::Float:
      r.setFloat(v.x);
      break;
    case Kind::Vector:
      r.setVector(v);
      break;
    case Kind::Colour:
      r.setColour({v.x, v.y, v.z, Blend(r.from[3], r.to[3], e)});
      break;
    case Kind::Call:
    case Kind::Sequence:
      break;
  }
}

bool TweenManager::Seek(Record& r, float elapsed) {
  if (r.kind == Kind::Sequence) return SeekSequence(r, elapsed);
  if (TargetGone(r)) return false;
  r.elapsed = elapsed;
  if (elapsed < r.delay) return true;
  if (!r.started) {
    r.started = true;
    Capture(r);
  }
  const float t = elapsed - r.delay;
  const bool endsOnStart = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
  float progress;
  if (r.duration <= 0.0f || ReachedEnd(r, elapsed)) {
    progress = endsOnStart ? 0.0f : 1.0f;
    r.completed = true;
  } else {
    const double passes = static_cast<double>(t) / static_cast<double>(r.duration);
    double pass = std::floor(passes);
    progress = std::clamp(static_cast<float>(passes - pass), 0.0f, 1.0f);
    if (progress == 0.0f && pass > 0.0) {
      // The update that reaches the end of a pass shows that end; the next pass moves on from it.
      progress = 1.0f;
      pass -= 1.0;
    }
    if (r.loopType == LoopType::Yoyo && std::fmod(pass, 2.0) == 1.0) progress = 1.0f - progress;
  }
  Apply(r, progress);
  return true;
}

bool TweenManager::SeekSequence(Record& r, float elapsed) {
  if (TargetGone(r)) return false;
  r.elapsed = elapsed;
  if (elapsed < r.delay) return true;
  r.started = true;
  const float t = elapsed - r.delay;
  const float length = r.duration;
  if (length <= 0.0f) {  // only callbacks and empty steps: one pass, whatever the loops
    if (!RunSteps(r, 0.0f)) return false;
    if (!r.dead) r.completed = true;
    return true;
  }
  const bool finished = ReachedEnd(r, elapsed);
  std::int64_t pass = PassIndex(static_cast<double>(t) / static_cast<double>(length));
  if (r.loops > 0) pass = std::min<std::int64_t>(pass, r.loops - 1);
  r.pass = std::max(r.pass, pass - MaxPassesCaughtUp);
  // Passes that ended since the last update finish their steps, then start over.
  while (r.pass < pass) {
    if (!RunSteps(r, length)) return false;
    if (r.dead) return true;
    RewindSteps(r);
    ++r.pass;
  }
  // At the end every step is reached, even where t − the passes before rounds to just below it.
  const float position =
      finished ? length : std::min(t - static_cast<float>(static_cast<double>(pass) * length), length);
  if (!RunSteps(r, position)) return false;
  if (finished && !r.dead) r.completed = true;
  return true;
}

void TweenManager::Rewind(Record& r) {
  // The start value stays as taken, so a repeated pass plays the same way.
  r.elapsed = 0.0f;
  r.completed = false;
  r.pass = 0;
  RewindSteps(r);
}

void TweenManager::RewindSteps(Record& r) {
  for (std::uint32_t s = r.firstStep; s != NoRecord; s = m_steps[s]->next) {
    Step& step = *m_steps[s];
    step.done = false;
    if (step.record != NoRecord) Rewind(*m_records[step.record]);
  }
}

// A callback that throws loses the rest of its own work only: the pass and its bookkeeping go on,
// as they do when a callback returns.
void TweenManager::CallContained(std::string_view what, const std::function<void()>& callback) {
  engine::Contained(
      what, [] { return std::string("tween"); }, callback);
}

bool TweenManager::RunSteps(Record& sequence, float position) {
  // Steps cannot be added once the sequence has started, so the list is stable here.
  for (std::uint32_t s = sequence.firstStep; s != NoRecord; s = m_steps[s]->next) {
    Step& step = *m_steps[s];  // steps live in their own boxes: adding others moves none
    if (step.done || position < step.start) continue;
    if (step.record == NoRecord) {
      step.done = true;
      if (step.callback) CallContained("sequence callback", step.callback);
      if (sequence.dead) return true;
      continue;
    }
    Record& child = *m_records[step.record];
    if (child.dead) {  // killed on its own: the sequence goes on without it
      step.done = true;
      continue;
    }
    // The comparison repeats the sum that placed the step's end in the sequence, so a step that
    // ends where the sequence ends is seen to end, whatever position − start rounds to.
    const bool past = position >= step.start + step.length;
    if (!Seek(child, past ? step.length : position - step.start)) return false;
    if (child.completed) {
      step.done = true;
      RunCompletion(child);
      if (sequence.dead) return true;
    }
  }
  return true;
}

void TweenManager::RunCompletion(Record& r) {
  if (r.callback) CallContained("delayed call", r.callback);
  if (!r.onComplete) return;
  // Held aside while it runs: a tween inside a sequence is still live during its callback, which
  // may give it another one through OnComplete and so destroy the one still running. Records are
  // not released while callbacks run, so `r` outlives the call.
  std::function<void()> done = std::move(r.onComplete);
  r.onComplete = nullptr;
  r.completionReplaced = false;
  CallContained("completion callback", done);
  if (!r.completionReplaced) r.onComplete = std::move(done);  // called again after a later pass
}

void TweenManager::MarkDead(Record& r) {
  r.dead = true;
  for (std::uint32_t s = r.firstStep; s != NoRecord; s = m_steps[s]->next) {
    if (m_steps[s]->record != NoRecord) MarkDead(*m_records[m_steps[s]->record]);
  }
}

void TweenManager::Finish(Record& r) {
  if (r.loops < 0) {  // an endless tween ends the pass it is in
    std::int64_t pass = r.pass;
    if (r.kind != Kind::Sequence && r.duration > 0.0f && r.elapsed > r.delay) {
      pass = PassIndex(static_cast<double>(r.elapsed - r.delay) / static_cast<double>(r.duration));
    }
    r.loops = static_cast<int>(std::min<std::int64_t>(pass + 1, std::numeric_limits<int>::max()));
  }
  if (!Seek(r, Length(r))) {
    MarkDead(r);
    return;
  }
  if (r.dead) return;  // a step's callback killed it
  MarkDead(r);
  RunCompletion(r);
}

void TweenManager::KillRecord(Record& r, bool complete) {
  if (r.dead) return;
  // A tween inside a sequence that has reached its end in this pass has run its callbacks already
  // (perhaps this very call comes from one of them): it only stops.
  if (!complete || r.completed) {
    MarkDead(r);
    return;
  }
  ++m_busy;
  Finish(r);
  --m_busy;
}

void TweenManager::Update(float deltaSeconds, float unscaledDeltaSeconds) {
  if (m_updating || m_busy > 0) {
    engine::Log::Error("tween: Update was called from inside a tween callback; ignored");
    return;
  }
  m_updating = true;
  ++m_busy;
  const float scaled = NonNegative(deltaSeconds);
  const float unscaled = NonNegative(unscaledDeltaSeconds);
  // Tweens made by callbacks of this pass are appended past `count` and first move next time.
  const std::size_t count = m_playing.size();
  for (std::size_t i = 0; i < count; ++i) {
    Record& r = *m_records[m_playing[i]];
    if (!r.inUse || r.dead || r.parent != NoRecord || r.paused) continue;
    if (!Seek(r, r.elapsed + (r.ignoreTimeScale ? unscaled : scaled))) {
      MarkDead(r);  // its object is gone: it stops without its callbacks
      continue;
    }
    if (r.completed && !r.dead) {
      MarkDead(r);
      RunCompletion(r);
    }
  }
  --m_busy;
  m_updating = false;
  Sweep();
}

// ---- killing ------------------------------------------------------------------------------------

int TweenManager::Kill(const engine::Object& target, bool complete) {
  // A copy: completion callbacks may free the target while the loop still compares with it.
  const engine::HandleBase handle = target.SelfHandle();
  int killed = 0;
  ++m_busy;
  // Callbacks may add records; those are not the target's.
  const std::size_t count = m_records.size();
  for (std::size_t i = 0; i < count; ++i) {
    Record& r = *m_records[i];
    if (!r.inUse || r.dead) continue;
    if (!((r.hasTarget && r.target == handle) || (r.hasObject && r.object == handle))) continue;
    Record* root = &r;
    while (root->parent != NoRecord) root = m_records[root->parent].get();
    if (root->dead) continue;
    KillRecord(*root, complete);
    ++killed;
  }
  --m_busy;
  Sweep();
  return killed;
}

void TweenManager::KillAll() {
  for (const auto& record : m_records) {
    if (record->inUse) record->dead = true;
  }
  Sweep();
}

std::size_t TweenManager::ActiveCount() const {
  std::size_t count = 0;
  for (std::uint32_t index : m_playing) {
    const Record& r = *m_records[index];
    if (r.inUse && !r.dead && r.parent == NoRecord) ++count;
  }
  return count;
}

// ---- sequences ----------------------------------------------------------------------------------

bool TweenManager::AddStep(const Sequence& sequence, const Tween& tween, int where, float at) {
  Record* seq = FindActive(sequence);
  if (seq == nullptr) return false;  // a stale sequence: nothing to add to
  if (seq->kind != Kind::Sequence || seq->started || seq->parent != NoRecord) {
    engine::Log::Error(
        "tween: steps can only be added to a sequence that has not started and is not inside another");
    return false;
  }
  Record* child = FindActive(tween);
  if (child == nullptr || child == seq || child->parent != NoRecord || child->started ||
      child->elapsed > 0.0f) {
    engine::Log::Error(
        "tween: only a new tween of the same manager that plays on its own can join a sequence");
    return false;
  }
  if (child->loops < 0) {
    engine::Log::Warning("tween: an endless tween inside a sequence plays one pass");
    child->loops = 1;
  }
  Step& step = NewStep(*seq);
  step.record = tween.m_index;
  step.length = Length(*child);
  step.start = where == 0 ? seq->duration : (where == 1 ? seq->lastStart : NonNegative(at));
  child->parent = sequence.m_index;
  child->paused = false;
  seq->lastStart = step.start;
  seq->duration = std::max(seq->duration, step.start + step.length);
  return true;
}

void TweenManager::AddCallbackStep(const Sequence& sequence, std::function<void()> callback) {
  Record* seq = FindActive(sequence);
  if (seq == nullptr) return;
  if (seq->kind != Kind::Sequence || seq->started || seq->parent != NoRecord) {
    engine::Log::Error(
        "tween: steps can only be added to a sequence that has not started and is not inside another");
    return;
  }
  Step& step = NewStep(*seq);
  step.callback = std::move(callback);
  step.start = seq->duration;
  seq->lastStart = step.start;
}

TweenManager::Step& TweenManager::NewStep(Record& sequence) {
  std::uint32_t index;
  if (!m_freeSteps.empty()) {
    index = m_freeSteps.back();
    m_freeSteps.pop_back();
  } else {
    index = static_cast<std::uint32_t>(m_steps.size());
    m_steps.push_back(std::make_unique<Step>());
    m_freeSteps.reserve(m_steps.size());
  }
  if (sequence.lastStep == NoRecord) {
    sequence.firstStep = index;
  } else {
    m_steps[sequence.lastStep]->next = index;
  }
  sequence.lastStep = index;
  return *m_steps[index];
}

}  // namespace tween
