/*
 * Plays sounds by name on a fixed number of agents per group. A play request takes a new id and
 * either starts at once from a loaded clip or waits until the resource component delivers the
 * bytes; one load serves all requests waiting for that asset. Starting picks an agent, asks the
 * output for a voice and queues a success event, while failures queue an event with the same id.
 * The tick advances fades and frees agents whose voice has ended. Clip handles and voices belong
 * to the current output, so replacing it drops them all.
 */
#include "appfw/sound/SoundComponent.h"

#include <algorithm>
#include <utility>

#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/sound/PlaySoundFailureEventArgs.h"
#include "appfw/sound/PlaySoundSuccessEventArgs.h"
#include "engine/audio/SilentAudioOutput.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace appfw {

namespace {

engine::AudioOutputKind g_defaultOutputKind = engine::AudioOutputKind::Device;

// NaN fails the first comparison too, so it becomes 0 instead of passing through; 1.7 becomes 1.
float Clamp01(float value) {
  if (!(value > 0.0f)) return 0.0f;
  return std::min(value, 1.0f);
}

// Hands the event over to the event component. With none registered nobody would take it, so it
// goes back to the pool here.
void FireQueued(SoundComponent* sender, GameEventArgs* args) {
  if (EventComponent* events = FrameworkRegistry::Get<EventComponent>()) {
    events->Fire(sender, args);
  } else {
    ReferencePool::Release(args);
  }
}

}  // namespace

void SoundComponent::SoundGroupInfo::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "name", name);
  engine::Field(visitor, "agentCount", agentCount);
  engine::Field(visitor, "mute", mute);
  engine::Field(visitor, "volume", volume);
  engine::Field(visitor, "avoidBeingReplacedBySamePriority", avoidBeingReplacedBySamePriority);
}

// m_self holds only a pointer to this component. Load callbacks keep a weak reference to it and so
// can tell whether the component is still in use.
SoundComponent::SoundComponent() : m_self(std::make_shared<SoundComponent*>(this)) {}

SoundComponent::~SoundComponent() = default;

void SoundComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "soundGroups", m_soundGroups);
}

void SoundComponent::OnCreated() {
  FrameworkComponent::OnCreated();
  for (const SoundGroupInfo& info : m_soundGroups) {
    if (info.agentCount < 0) {
      engine::Log::Warning("sound group '" + info.name + "' declares " + std::to_string(info.agentCount) +
                           " agents; it gets none");
    }
    // A negative count is raised to 0 before the cast, since -1 as a size_t would be a huge number
    // of agents. A group with an empty or repeated name is logged and skipped, and the rest are
    // still added.
    AddSoundGroup(info.name, info.avoidBeingReplacedBySamePriority, info.mute, info.volume,
                  static_cast<std::size_t>(std::max(info.agentCount, 0)));
  }
  Output();
}

void SoundComponent::Tick() {
  const float seconds = engine::Time::UnscaledDeltaTime();
  engine::AudioOutput& output = Output();
  output.Update(seconds);
  for (const auto& group : m_groups) {
    for (SoundAgent& agent : group->m_agents) {
      if (!agent.Busy()) continue;
      if (!output.IsPlaying(agent.voice)) {
        agent = SoundAgent();  // ended by itself
        continue;
      }
      if (agent.paused || !agent.fading) continue;
      // A fade-out from 0.4 over 2 seconds has t = 0.25 after 0.5 seconds, which gives 0.4 + (0 -
      // 0.4) * 0.25 = 0.3. Paused agents are passed over above, so their ramp waits with them.
      agent.fadeElapsed += seconds;
      const float t = agent.fadeSeconds > 0.0f ? std::min(agent.fadeElapsed / agent.fadeSeconds, 1.0f) : 1.0f;
      agent.fade = agent.fadeFrom + (agent.fadeTo - agent.fadeFrom) * t;
      if (t >= 1.0f) {
        agent.fading = false;
        if (agent.stopWhenFaded) {
          StopAgent(*group, agent);
          continue;
        }
      }
      group->ApplyVolume(agent);
    }
  }
}

void SoundComponent::OnShutdown(ShutdownType /*type*/) {
  StopAllLoadingSounds();
  StopAllLoadedSounds();
}

// The order matters: sounds are stopped while the output still exists, then m_self goes so that
// late load callbacks find their weak reference expired, and the groups drop their plain pointers
// before the output is destroyed.
void SoundComponent::OnDestroyed() {
  StopAllLoadingSounds();
  StopAllLoadedSounds();
  m_self.reset();
  for (const auto& group : m_groups) group->m_output = nullptr;
  m_clips.clear();
  m_output.reset();
  FrameworkComponent::OnDestroyed();
}

void SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind kind) {
  g_defaultOutputKind = kind;
}

engine::AudioOutputKind SoundComponent::DefaultOutputKind() {
  return g_defaultOutputKind;
}

void SoundComponent::UseOutput(std::unique_ptr<engine::AudioOutput> output) {
  if (!output) {
    engine::Log::Error("sound: cannot use a null audio output");
    return;
  }
  // Voices are stopped on the old output, because their ids mean nothing to the new one. They end
  // at once, without a fade. Requests in m_loading are kept: their bytes go into the new output
  // when they arrive.
  for (const auto& group : m_groups) {
    for (SoundAgent& agent : group->m_agents) {
      if (agent.Busy()) StopAgent(*group, agent);
    }
  }
  m_clips.clear();
  m_output = std::move(output);
  BindOutput();
}

engine::AudioOutput& SoundComponent::Output() {
  if (!m_output) {
    m_output = engine::CreateAudioOutput(g_defaultOutputKind);
    BindOutput();
  }
  return *m_output;
}

engine::SilentAudioOutput* SoundComponent::SilentOutput() {
  return dynamic_cast<engine::SilentAudioOutput*>(&Output());
}

void SoundComponent::BindOutput() {
  for (const auto& group : m_groups) group->m_output = m_output.get();
}

bool SoundComponent::HasSoundGroup(std::string_view soundGroupName) const {
  return std::any_of(m_groups.begin(), m_groups.end(),
                     [&](const auto& group) { return group->Name() == soundGroupName; });
}

SoundGroup* SoundComponent::GetSoundGroup(std::string_view soundGroupName) {
  for (const auto& group : m_groups) {
    if (group->Name() == soundGroupName) return group.get();
  }
  return nullptr;
}

bool SoundComponent::AddSoundGroup(std::string_view soundGroupName, bool avoidBeingReplacedBySamePriority,
                                   bool mute, float volume, std::size_t agentCount) {
  if (soundGroupName.empty()) {
    engine::Log::Error("sound: a sound group needs a name");
    return false;
  }
  if (HasSoundGroup(soundGroupName)) {
    engine::Log::Error("sound: sound group '" + std::string(soundGroupName) + "' already exists");
    return false;
  }
  auto group = std::make_unique<SoundGroup>(std::string(soundGroupName), agentCount);
  group->SetAvoidBeingReplacedBySamePriority(avoidBeingReplacedBySamePriority);
  group->SetMute(mute);
  group->SetVolume(volume);
  // Null when the group is added before an output exists; BindOutput fills it in later.
  group->m_output = m_output.get();
  m_groups.push_back(std::move(group));
  return true;
}

// The priority argument is passed on with the asset load; which sound may take an agent depends on
// params->Priority instead. Requests that fail at once also get an id, so the caller can match the
// queued failure event to it.
int SoundComponent::PlaySound(std::string_view soundAssetName, std::string_view soundGroupName, int priority,
                              PlaySoundParams* params, Entity* bindingEntity, UserData userData) {
  Loading sound;
  sound.serialId = ++m_serial;
  sound.assetName = std::string(soundAssetName);
  sound.groupName = std::string(soundGroupName);
  if (params != nullptr) {
    // Copied before the release, after which the object belongs to the pool again. Params that did
    // not come from Create stay with the caller.
    sound.params = *params;
    if (params->FromPool()) ReferencePool::Release(params);
  }
  sound.bindingEntity = bindingEntity;
  sound.userData = std::move(userData);
  sound.requestedAt = engine::Time::UnscaledTimeSinceStart();

  SoundGroup* group = GetSoundGroup(soundGroupName);
  if (group == nullptr) {
    Fail(sound.serialId, sound.assetName, sound.groupName, PlaySoundErrorCode::SoundGroupNotExist,
         "sound group '" + sound.groupName + "' does not exist for '" + sound.assetName + "'",
         std::move(sound.userData), true);
    return sound.serialId;
  }
  if (group->SoundAgentCount() == 0) {
    Fail(sound.serialId, sound.assetName, sound.groupName, PlaySoundErrorCode::SoundGroupHasNoAgent,
         "sound group '" + sound.groupName + "' has no agent to play '" + sound.assetName + "'",
         std::move(sound.userData), true);
    return sound.serialId;
  }

  const int serialId = sound.serialId;
  if (const auto cached = m_clips.find(sound.assetName); cached != m_clips.end()) {
    Start(sound, cached->second);
    return serialId;
  }
  // The name is copied because sound is moved away on the next line. The request must be in
  // m_loading before LoadClip runs: with no resource component the load fails at once, and
  // OnClipFailed looks there for the requests to report.
  const std::string assetName = sound.assetName;
  m_loading.push_back(std::move(sound));
  // One load per asset: later requests for it wait for the same clip.
  if (m_clipsLoading.insert(assetName).second) LoadClip(assetName, priority);
  return serialId;
}

// Shares m_clipsLoading with PlaySound, so a play requested during the preload waits for the same
// clip. If the load fails with no play waiting, no event is fired.
void SoundComponent::PreloadSound(std::string_view soundAssetName, int priority) {
  std::string assetName(soundAssetName);
  if (m_clips.find(assetName) != m_clips.end()) return;
  if (m_clipsLoading.insert(assetName).second) LoadClip(assetName, priority);
}

void SoundComponent::LoadClip(const std::string& assetName, int priority) {
  ResourceComponent* resource = FrameworkRegistry::Get<ResourceComponent>();
  if (resource == nullptr) {
    OnClipFailed(assetName, "no resource component is there to load '" + assetName + "'");
    return;
  }
  std::weak_ptr<SoundComponent*> self = m_self;
  LoadAssetCallbacks callbacks;
  callbacks.success = [self](const std::string& name, const Asset& asset, float, const UserData&) {
    if (const auto alive = self.lock()) (*alive)->OnClipLoaded(name, asset.bytes);
  };
  callbacks.failure = [self](const std::string& name, LoadResourceStatus, const std::string& message,
                             const UserData&) {
    if (const auto alive = self.lock()) (*alive)->OnClipFailed(name, message);
  };
  resource->LoadAsset(assetName, priority, std::move(callbacks));
}

void SoundComponent::OnClipLoaded(const std::string& assetName,
                                  const std::shared_ptr<const std::string>& bytes) {
  m_clipsLoading.erase(assetName);
  // A missing byte pointer gives the same kind of result as a clip the output cannot load: clip 0
  // with an error text. Both end in OnClipFailed, so the waiting sounds report LoadAssetFailure.
  const engine::LoadClipResult loaded = bytes ? Output().LoadClip(assetName, *bytes)
                                              : engine::LoadClipResult{0, "'" + assetName + "' has no data"};
  if (loaded.clip == 0) {
    OnClipFailed(assetName, loaded.error);
    return;
  }
  m_clips[assetName] = loaded.clip;
  // Take the waiting sounds out first: starting one fires events and may reach back into the list.
  std::vector<Loading> ready;
  for (auto it = m_loading.begin(); it != m_loading.end();) {
    if (it->assetName == assetName) {
      ready.push_back(std::move(*it));
      it = m_loading.erase(it);
    } else {
      ++it;
    }
  }
  for (Loading& sound : ready) Start(sound, loaded.clip);
}

// The failure is not remembered: with the name gone from m_clipsLoading, the next play or preload
// of the asset tries the load again.
void SoundComponent::OnClipFailed(const std::string& assetName, const std::string& errorMessage) {
  m_clipsLoading.erase(assetName);
  std::vector<Loading> failed;
  for (auto it = m_loading.begin(); it != m_loading.end();) {
    if (it->assetName == assetName) {
      failed.push_back(std::move(*it));
      it = m_loading.erase(it);
    } else {
      ++it;
    }
  }
  for (Loading& sound : failed) {
    Fail(sound.serialId, sound.assetName, sound.groupName, PlaySoundErrorCode::LoadAssetFailure,
         "cannot load sound asset '" + sound.assetName + "': " + errorMessage, std::move(sound.userData),
         true);
  }
}

void SoundComponent::Start(Loading& sound, engine::ClipHandle clip) {
  SoundGroup* group = GetSoundGroup(sound.groupName);
  if (group == nullptr) return;  // groups are never removed; checked when the play was asked for
  const PlaySoundParams& params = sound.params;

  SoundAgent* target = nullptr;
  for (SoundAgent& agent : group->m_agents) {
    // An agent whose voice has ended counts as free even if Tick has not reset it yet.
    if (!agent.Busy() || !Output().IsPlaying(agent.voice)) {
      target = &agent;
      break;
    }
  }
  // With no free agent, the replaceable one with the lowest priority is taken, and among equals
  // the one that started first. Take a new sound of priority 5 and agents with priorities 3, 3 and
  // 7 and start orders 10, 4 and 1: the 7 is out of reach and the second 3 is taken. Equal
  // priority is replaceable only if the group does not avoid it.
  if (target == nullptr) {
    for (SoundAgent& agent : group->m_agents) {
      const bool replaceable =
          agent.priority < params.Priority ||
          (agent.priority == params.Priority && !group->AvoidBeingReplacedBySamePriority());
      if (!replaceable) continue;
      if (target == nullptr || agent.priority < target->priority ||
          (agent.priority == target->priority && agent.startOrder < target->startOrder)) {
        target = &agent;
      }
    }
  }
  // The failure event is still fired, but with no warning in the log.
  if (target == nullptr) {
    Fail(sound.serialId, sound.assetName, sound.groupName, PlaySoundErrorCode::IgnoredDueToLowPriority,
         "every agent of sound group '" + sound.groupName + "' plays a sound '" + sound.assetName +
             "' may not replace",
         std::move(sound.userData), false);
    return;
  }
  if (target->Busy()) StopAgent(*group, *target);

  SoundAgent& agent = *target;
  agent.serialId = sound.serialId;
  agent.assetName = sound.assetName;
  agent.priority = params.Priority;
  agent.muteInSoundGroup = params.MuteInSoundGroup;
  agent.volumeInSoundGroup = Clamp01(params.VolumeInSoundGroup);
  agent.loop = params.Loop;
  agent.startOrder = ++m_startOrder;
  agent.bindingEntity = sound.bindingEntity;
  agent.userData = sound.userData;
  if (params.FadeInSeconds > 0.0f) {
    agent.fade = 0.0f;
    agent.fading = true;
    agent.fadeFrom = 0.0f;
    agent.fadeTo = 1.0f;
    agent.fadeSeconds = params.FadeInSeconds;
  }

  engine::VoiceOptions options;
  options.loop = params.Loop;
  // Computed from the agent, so its volume, mute and fade fields have to be set by now.
  options.volume = group->EffectiveVolume(agent);
  options.pitch = params.Pitch;
  options.pan = params.PanStereo;
  agent.voice = Output().Play(clip, options);
  if (agent.voice == 0) {
    agent = SoundAgent();
    Fail(sound.serialId, sound.assetName, sound.groupName, PlaySoundErrorCode::SetSoundAssetFailure,
         "sound asset '" + sound.assetName + "' could not be started", std::move(sound.userData), true);
    return;
  }
  agent.appliedVolume = options.volume;
  const auto waited = static_cast<float>(engine::Time::UnscaledTimeSinceStart() - sound.requestedAt);
  FireQueued(this, PlaySoundSuccessEventArgs::Create(sound.serialId, sound.assetName, std::max(waited, 0.0f),
                                                     std::move(sound.userData)));
}

void SoundComponent::Fail(int serialId, const std::string& assetName, const std::string& groupName,
                          PlaySoundErrorCode code, const std::string& message, UserData userData, bool warn) {
  if (warn) engine::Log::Warning("sound: " + message);
  FireQueued(this, PlaySoundFailureEventArgs::Create(serialId, assetName, groupName, code, message,
                                                     std::move(userData)));
}

// The voice is stopped first, because the reset wipes its id and the sound could no longer be
// reached. No event is fired.
void SoundComponent::StopAgent(SoundGroup& /*group*/, SoundAgent& agent) {
  if (m_output && agent.voice != 0) m_output->Stop(agent.voice);
  agent = SoundAgent();
}

SoundAgent* SoundComponent::FindAgent(int serialId, SoundGroup** group) {
  // Idle agents have id 0, so without this check an id of 0 would match the first idle one.
  if (serialId <= 0) return nullptr;
  for (const auto& candidate : m_groups) {
    for (SoundAgent& agent : candidate->m_agents) {
      if (agent.serialId == serialId) {
        if (group != nullptr) *group = candidate.get();
        return &agent;
      }
    }
  }
  return nullptr;
}

const SoundAgent* SoundComponent::FindSoundAgent(int serialId) const {
  return const_cast<SoundComponent*>(this)->FindAgent(serialId);
}

bool SoundComponent::StopSound(int serialId, float fadeOutSeconds) {
  // A waiting request is simply dropped, with no event. Its asset load goes on, and the clip is
  // kept for later plays.
  const auto loading = std::find_if(m_loading.begin(), m_loading.end(),
                                    [&](const Loading& sound) { return sound.serialId == serialId; });
  if (loading != m_loading.end()) {
    m_loading.erase(loading);
    return true;
  }
  SoundGroup* group = nullptr;
  SoundAgent* agent = FindAgent(serialId, &group);
  if (agent == nullptr) return false;
  // A paused sound is silent already; it has nothing to fade.
  if (!(fadeOutSeconds > 0.0f) || agent->paused) {
    StopAgent(*group, *agent);
    return true;
  }
  // The running ramp is kept: a second request with another time does not restart it, though one
  // with 0 seconds has already stopped the sound above.
  if (agent->fading && agent->stopWhenFaded) return true;  // already on its way out
  agent->fading = true;
  agent->stopWhenFaded = true;
  // The ramp starts at the current factor, so a sound still fading in at 0.4 falls from 0.4 and
  // does not jump to full volume first.
  agent->fadeFrom = agent->fade;
  agent->fadeTo = 0.0f;
  agent->fadeSeconds = fadeOutSeconds;
  agent->fadeElapsed = 0.0f;
  return true;
}

// Forgets the requests, not the loads: m_clipsLoading stays, and clips that arrive later are still
// stored.
void SoundComponent::StopAllLoadingSounds() {
  m_loading.clear();
}

// With a fade time this only begins the fades; Tick has to keep running for the sounds to end.
void SoundComponent::StopAllLoadedSounds(float fadeOutSeconds) {
  for (const auto& group : m_groups) {
    for (SoundAgent& agent : group->m_agents) {
      if (agent.Busy()) StopSound(agent.serialId, fadeOutSeconds);
    }
  }
}

bool SoundComponent::IsLoadingSound(int serialId) const {
  return std::any_of(m_loading.begin(), m_loading.end(),
                     [&](const Loading& sound) { return sound.serialId == serialId; });
}

std::vector<int> SoundComponent::GetAllLoadingSoundSerialIds() const {
  std::vector<int> ids;
  ids.reserve(m_loading.size());
  for (const Loading& sound : m_loading) ids.push_back(sound.serialId);
  return ids;
}

// Acts only on sounds that hold an agent; one still loading gives false. The flag also holds the
// fade, which Tick skips while it is set, and keeps a second pause from reaching the output.
bool SoundComponent::PauseSound(int serialId) {
  SoundAgent* agent = FindAgent(serialId);
  if (agent == nullptr) return false;
  if (!agent->paused) {
    Output().Pause(agent->voice);
    agent->paused = true;
  }
  return true;
}

bool SoundComponent::ResumeSound(int serialId) {
  SoundAgent* agent = FindAgent(serialId);
  if (agent == nullptr) return false;
  if (agent->paused) {
    Output().Resume(agent->voice);
    agent->paused = false;
  }
  return true;
}

}  // namespace appfw
